// The power-loss model: plain records of the files it tracks, filled through the stream layer's
// file observer.
#include "power_loss.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/text.h"
#include "platform/faults.h"
#include "platform/platform.h"

namespace power_loss {
namespace {

using platform::FileInfo;
using platform::FileKind;
using platform::OpenFile;
using platform::QueryPath;
using platform::RemoveFile;
using platform::RenameFile;
using platform::TruncateFile;

constexpr size_t kModelPathCapacity = 512;
constexpr size_t kMaxTrackedFiles = 16;
constexpr size_t kMaxOpenFiles = 16;

// A heap buffer owned by the record that holds it; null with length 0 is the empty content.
// ReadWholeFile frees the old buffer, so the pointer handed to it must be valid or null.
struct Bytes {
    char* data;
    size_t length;
};

// Two events move the durable state separately: a sync of the file renews durableContent, a sync
// of its folder renews durableExists.
struct TrackedFile {
    char path[kModelPathCapacity];
    bool durableExists;
    Bytes durableContent;
    char grave[kModelPathCapacity];  // where the removed file waits; empty when none
};

struct OpenTrackedFile {
    std::FILE* file;
    size_t tracked;
};

// `modelled` only falls to false while recording; Record and Reset raise it again. `graves` is not
// set back between recordings, so no grave name is given twice in one run.
struct PowerLossModel {
    bool recording;
    bool modelled;
    int graves;
    size_t fileCount;
    TrackedFile files[kMaxTrackedFiles];
    size_t openCount;
    OpenTrackedFile openFiles[kMaxOpenFiles];
};
PowerLossModel gPowerLoss = {false, true, 0, 0, {}, 0, {}};

// False only when the file cannot be opened. When memory runs out it still returns true, with the
// part read so far, and clears `modelled`.
bool ReadWholeFile(const char* path, Bytes* content) {
    free(content->data);
    *content = Bytes{nullptr, 0};
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr)
        return false;
    char chunk[4096];
    size_t read;
    while ((read = fread(chunk, 1, sizeof chunk, file)) > 0) {
        char* grown = static_cast<char*>(realloc(content->data, content->length + read));
        if (grown == nullptr) {
            gPowerLoss.modelled = false;
            break;
        }
        memcpy(grown + content->length, chunk, read);
        content->data = grown;
        content->length += read;
    }
    fclose(file);
    return true;
}

bool PathExists(const char* path) {
    FileInfo info;
    return QueryPath(path, &info) && info.kind != FileKind::Missing;
}

// Length of the folder part of a path (up to its last separator), or 0.
size_t FolderLength(const char* path) {
    const char* slash = strrchr(path, '/');
    const char* backslash = strrchr(path, '\\');
    const char* last = slash > backslash ? slash : backslash;
    return last != nullptr ? size_t(last - path) : 0;
}

// The lengths are compared first, so "jobs/a" (4) and "jobs2/a" (5) differ although "jobs" is a
// prefix of both.
bool SameFolder(const char* a, const char* b) {
    size_t length = FolderLength(a);
    return length == FolderLength(b) && strncmp(a, b, length) == 0;
}

// The index of the path's record, made at its first touch; kMaxTrackedFiles when it cannot be.
size_t Track(const char* path) {
    for (size_t i = 0; i < gPowerLoss.fileCount; ++i) {
        if (strcmp(gPowerLoss.files[i].path, path) == 0)
            return i;
    }
    // The 32 bytes held back leave room for the grave suffix: ".powerloss-" takes 11, the number
    // at most 10 and the NUL one.
    if (gPowerLoss.fileCount == kMaxTrackedFiles ||
        !text::FitsField(path, kModelPathCapacity - 32)) {
        gPowerLoss.modelled = false;
        return kMaxTrackedFiles;
    }
    TrackedFile& tracked = gPowerLoss.files[gPowerLoss.fileCount];
    // Forgetting the model resets only the count, so a reused slot still holds a freed pointer;
    // without this clearing, ReadWholeFile would free it again.
    tracked = TrackedFile{};
    text::CopyBounded(tracked.path, path);
    tracked.durableExists = ReadWholeFile(path, &tracked.durableContent);
    return gPowerLoss.fileCount++;
}

void NoteOpened(std::FILE* file, size_t tracked) {
    if (tracked == kMaxTrackedFiles)
        return;
    if (gPowerLoss.openCount == kMaxOpenFiles) {
        gPowerLoss.modelled = false;
        return;
    }
    gPowerLoss.openFiles[gPowerLoss.openCount++] = OpenTrackedFile{file, tracked};
}

void NoteClosed(std::FILE* file) {
    for (size_t i = 0; i < gPowerLoss.openCount; ++i) {
        if (gPowerLoss.openFiles[i].file == file) {
            // The last entry fills the gap, so the order of the open files is not kept.
            gPowerLoss.openFiles[i] = gPowerLoss.openFiles[--gPowerLoss.openCount];
            return;
        }
    }
}

// A stream that goes on with a fresh C stream of the same file (null: it was closed).
void NoteRenewed(std::FILE* from, std::FILE* to) {
    for (size_t i = 0; i < gPowerLoss.openCount; ++i) {
        if (gPowerLoss.openFiles[i].file == from) {
            if (to != nullptr)
                gPowerLoss.openFiles[i].file = to;
            else
                NoteClosed(from);
            return;
        }
    }
}

// The content is read back by path through a second stream, so the bytes must have left the C
// buffer by now. durableExists stays as it was: a new file that is synced still vanishes while its
// folder is not.
void NoteSynced(std::FILE* file) {
    for (size_t i = 0; i < gPowerLoss.openCount; ++i) {
        if (gPowerLoss.openFiles[i].file == file) {
            TrackedFile& tracked = gPowerLoss.files[gPowerLoss.openFiles[i].tracked];
            ReadWholeFile(tracked.path, &tracked.durableContent);
        }
    }
}

void NoteFolderSynced(const char* path) {
    for (size_t i = 0; i < gPowerLoss.fileCount; ++i) {
        TrackedFile& tracked = gPowerLoss.files[i];
        if (!SameFolder(tracked.path, path))
            continue;
        // Only existence becomes durable here. A new file of 100 bytes whose folder is synced, but
        // not the file itself, comes back empty after the power loss.
        tracked.durableExists = PathExists(tracked.path);
        if (tracked.grave[0] != '\0') {
            RemoveFile(tracked.grave);
            tracked.grave[0] = '\0';
        }
    }
}

// A removal that a power loss can undo: the file keeps its identity under another name.
bool RemoveRecorded(const char* path) {
    // Track must come before the rename, since a first touch reads the content from this path. A
    // record has room for one grave, so a second removal is a real one and ends the modelling.
    size_t index = Track(path);
    if (index == kMaxTrackedFiles || gPowerLoss.files[index].grave[0] != '\0') {
        gPowerLoss.modelled = false;
        return RemoveFile(path);
    }
    TrackedFile& tracked = gPowerLoss.files[index];
    char grave[kModelPathCapacity];
    text::FormatBounded(grave, sizeof grave, "%s.powerloss-%d", tracked.path, ++gPowerLoss.graves);
    if (!RenameFile(path, grave))
        return false;
    text::CopyBounded(tracked.grave, grave);
    return true;
}

void RestoreContent(TrackedFile& tracked) {
    Bytes now = {nullptr, 0};
    const Bytes& durable = tracked.durableContent;
    bool same = ReadWholeFile(tracked.path, &now) && now.length == durable.length &&
                (durable.length == 0 || memcmp(now.data, durable.data, durable.length) == 0);
    free(now.data);
    if (same)
        return;
    // "r+b" writes into the existing file and so keeps its identity; "wb" is the fallback, which
    // also creates a missing file.
    std::FILE* file = OpenFile(tracked.path, "r+b");
    if (file == nullptr)
        file = OpenFile(tracked.path, "wb");
    if (file == nullptr) {
        gPowerLoss.modelled = false;
        return;
    }
    // The flush comes before the cut so that no buffered byte lands after it. With 60 durable
    // bytes in a file of 100, the write covers the first 60 and the truncation drops the other 40.
    bool written = fwrite(durable.data, 1, durable.length, file) == durable.length &&
                   fflush(file) == 0 && TruncateFile(file, int64_t(durable.length));
    if (fclose(file) != 0 || !written)
        gPowerLoss.modelled = false;
}

// `modelled` is left alone, so the verdict can still be asked for after PowerLoss. Graves still
// waiting are deleted, which makes those removals final.
void ForgetPowerLossModel() {
    for (size_t i = 0; i < gPowerLoss.fileCount; ++i) {
        TrackedFile& tracked = gPowerLoss.files[i];
        if (tracked.grave[0] != '\0')
            RemoveFile(tracked.grave);
        free(tracked.durableContent.data);
    }
    gPowerLoss.recording = false;
    gPowerLoss.fileCount = 0;
    gPowerLoss.openCount = 0;
}

// Tracks the path before the open, because an open that creates or truncates the file would spoil
// the state read at the first touch. Opened then finds the same record.
void Opening(const char* path) {
    if (gPowerLoss.recording)
        Track(path);
}

void Opened(const char* path, std::FILE* file) {
    if (gPowerLoss.recording)
        NoteOpened(file, Track(path));
}

void Synced(std::FILE* file) {
    if (gPowerLoss.recording)
        NoteSynced(file);
}

void FolderSynced(const char* path) {
    if (gPowerLoss.recording)
        NoteFolderSynced(path);
}

bool Remove(const char* path) {
    return gPowerLoss.recording ? RemoveRecorded(path) : RemoveFile(path);
}

// The model does not follow a file to its new name.
void Renamed(const char*, const char*) {
    if (gPowerLoss.recording)
        gPowerLoss.modelled = false;
}

void Reset() {
    ForgetPowerLossModel();
    gPowerLoss.modelled = true;
}

// NoteClosed and NoteRenewed need no check of `recording`: outside a recording the list of open
// files is empty and they find nothing.
platform::faults::FileObserver gObserver = {Opening,     Opened, Synced,  FolderSynced, NoteClosed,
                                            NoteRenewed, Remove, Renamed, Reset};

}  // namespace

void Record() {
    ForgetPowerLossModel();
    gPowerLoss.recording = true;
    gPowerLoss.modelled = true;
    platform::faults::ObserveFiles(&gObserver);
}

void PowerLoss() {
    for (size_t i = 0; i < gPowerLoss.fileCount; ++i) {
        TrackedFile& tracked = gPowerLoss.files[i];
        // The removal is undone before the content is compared, so RestoreContent works on the
        // original file. If the path has been created anew meanwhile, the grave cannot go back and
        // the model gives up.
        if (tracked.grave[0] != '\0') {
            if (tracked.durableExists && PathExists(tracked.path))
                gPowerLoss.modelled = false;
            else if (tracked.durableExists)
                RenameFile(tracked.grave, tracked.path);
            else
                RemoveFile(tracked.grave);
            tracked.grave[0] = '\0';
        }
        if (tracked.durableExists)
            RestoreContent(tracked);
        else if (PathExists(tracked.path))
            RemoveFile(tracked.path);
    }
    ForgetPowerLossModel();
}

// Ask after PowerLoss as well as before it, since restoring can fail and clear the flag too.
bool Modelled() {
    return gPowerLoss.modelled;
}

}  // namespace power_loss
