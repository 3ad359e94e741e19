// Merge of a temporary part program into the saved one at its "M17", in place and safe against a
// crash or a power loss at any moment. Before the saved file is touched, a rollback journal beside
// it holds what the copy overwrites (never more than the 512-byte tail window), and it is on stable
// storage; the saved file's new content is on stable storage before the journal is marked as
// committed, and the temporary file is removed only after that. Whoever finds a journal first
// finishes or undoes that merge: committed, it removes the temporary file the merge consumed;
// not committed, it writes the old tail back and restores the old length.
#include "merge/subprogram_merge.h"

#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "platform/stream.h"

namespace {

using platform::FileInfo;
using platform::FileKind;
using platform::Stream;
using platform::StreamMode;

constexpr size_t kPathCapacity = 128;
constexpr size_t kExtensionCapacity = 12;
constexpr size_t kTailWindow = 512;
constexpr size_t kBlockSize = 512;
constexpr char kTemporaryPrefix[] = "TMP.";
// "TMP~" and the extension, its separators as "~": no dot, so no program pattern of the panel
// matches it, and it is exactly as long as the temporary file's name.
constexpr char kJournalPrefix[] = "TMP~";

// The block buffer: first the saved file's tail and its terminator, then the blocks of the copy.
using BlockBuffer = char[kBlockSize + 1];

// Where the copy starts, and the saved bytes from there to the end, so that a copy can be undone:
// they are never more than the tail window.
struct MergePoint {
    int64_t fileLength;
    int64_t position;  // of the "M"
    size_t oldTailLength;
    char oldTail[kTailWindow];
};

enum class TailSearch { Found, NotFound, Failed };

struct MergePaths {
    char temporary[kPathCapacity];
    char journal[kPathCapacity];
    size_t folderLength;  // up to and including the last backslash
};

// The directory part of the path, then "TMP.", then the text after the last dot of the whole path;
// the journal's path likewise with "TMP~". False when the path has no backslash or no dot, or a
// field would have to be cut.
bool FormPaths(const char* path, MergePaths* paths) {
    const char* lastDot = strrchr(path, '.');
    const char* lastBackslash = strrchr(path, '\\');
    if (lastBackslash == nullptr || lastDot == nullptr)
        return false;
    char extension[kExtensionCapacity];
    if (!text::CopyBounded(extension, lastDot + 1))
        return false;
    if (!text::CopyBounded(paths->temporary, path))
        return false;
    paths->folderLength = size_t(lastBackslash - path) + 1;
    paths->temporary[paths->folderLength] = '\0';
    text::CopyBounded(paths->journal, paths->temporary);
    if (!text::AppendBounded(paths->temporary, kTemporaryPrefix) ||
        !text::AppendBounded(paths->temporary, extension))
        return false;
    text::AppendBounded(paths->journal, kJournalPrefix);
    text::AppendBounded(paths->journal, extension);
    for (char* c = paths->journal + paths->folderLength; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/')
            *c = '~';
    }
    return true;
}

// Reads the last min(length, 512) bytes and looks for the first "M17" before any NUL among them.
TailSearch FindMergePoint(Stream& target, BlockBuffer& block, MergePoint* point) {
    int64_t length = target.Length();
    if (length < 0)
        return TailSearch::Failed;
    size_t tailLength = length < int64_t(kTailWindow) ? size_t(length) : kTailWindow;
    if (!target.Seek(-int64_t(tailLength), SEEK_END))
        return TailSearch::Failed;
    if (target.Read(block, tailLength) != tailLength)
        return TailSearch::Failed;
    block[tailLength] = '\0';
    const char* found = strstr(block, "M17");
    if (found == nullptr)
        return TailSearch::NotFound;
    size_t offset = size_t(found - block);
    point->fileLength = length;
    point->position = length - int64_t(tailLength) + int64_t(offset);
    point->oldTailLength = tailLength - offset;
    memcpy(point->oldTail, found, point->oldTailLength);
    return TailSearch::Found;
}

// The journal, little-endian:
//   0  8  "JLMERGE" and the format version 1
//   8  8  the saved file's old length        16  8  the merge position
//  24  8  the saved file's volume            32  8  its file index
//  40  8  the temporary file's volume        48  8  its file index
//  56  8  the temporary file's size          64  8  its time of last write
//  72  2  old tail length t (1 to 512)       74  2  saved name length n (1 to 127)
//  76  n  the saved file's name (its path after the last backslash)
//  76+n t the old tail, from the "M" to the old end
//  76+n+t 4  CRC-32 of all bytes before it
// and, once the merged content is on stable storage, the commit mark "COMMITTD" and the same CRC.
constexpr char kJournalMagic[8] = {'J', 'L', 'M', 'E', 'R', 'G', 'E', 1};
constexpr char kCommitMagic[8] = {'C', 'O', 'M', 'M', 'I', 'T', 'T', 'D'};
constexpr size_t kJournalFixed = 76;
constexpr size_t kCommitLength = 12;
constexpr size_t kJournalCapacity = kJournalFixed + kPathCapacity + kTailWindow + 4 + kCommitLength;

struct Journal {
    MergePoint point;
    FileInfo saved;
    FileInfo temporary;
    char name[kPathCapacity];
    size_t length;  // without the commit mark
    uint32_t checksum;
    bool committed;
};

uint32_t Crc32(const unsigned char* data, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void Put(unsigned char* at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t Get(const unsigned char* at, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(at[i]) << (8 * i);
    return value;
}

size_t EncodeJournal(const Journal& journal, unsigned char* out) {
    memcpy(out, kJournalMagic, sizeof kJournalMagic);
    Put(out + 8, uint64_t(journal.point.fileLength), 8);
    Put(out + 16, uint64_t(journal.point.position), 8);
    Put(out + 24, journal.saved.volume, 8);
    Put(out + 32, journal.saved.index, 8);
    Put(out + 40, journal.temporary.volume, 8);
    Put(out + 48, journal.temporary.index, 8);
    Put(out + 56, uint64_t(journal.temporary.size), 8);
    Put(out + 64, uint64_t(journal.temporary.modified), 8);
    size_t nameLength = strlen(journal.name);
    Put(out + 72, journal.point.oldTailLength, 2);
    Put(out + 74, nameLength, 2);
    memcpy(out + kJournalFixed, journal.name, nameLength);
    memcpy(out + kJournalFixed + nameLength, journal.point.oldTail, journal.point.oldTailLength);
    size_t length = kJournalFixed + nameLength + journal.point.oldTailLength;
    Put(out + length, Crc32(out, length), 4);
    return length + 4;
}

// False for anything but a whole journal: a torn one, which was never followed by a change of the
// saved file, or a file of another kind.
bool DecodeJournal(const unsigned char* in, size_t length, Journal* journal) {
    if (length < kJournalFixed + 4 || memcmp(in, kJournalMagic, sizeof kJournalMagic) != 0)
        return false;
    size_t tailLength = size_t(Get(in + 72, 2));
    size_t nameLength = size_t(Get(in + 74, 2));
    if (tailLength == 0 || tailLength > kTailWindow || nameLength == 0 ||
        nameLength >= kPathCapacity)
        return false;
    size_t body = kJournalFixed + nameLength + tailLength;
    if (length < body + 4 || Get(in + body, 4) != Crc32(in, body))
        return false;
    journal->point.fileLength = int64_t(Get(in + 8, 8));
    journal->point.position = int64_t(Get(in + 16, 8));
    journal->saved.kind = FileKind::Regular;
    journal->saved.volume = Get(in + 24, 8);
    journal->saved.index = Get(in + 32, 8);
    journal->temporary.kind = FileKind::Regular;
    journal->temporary.volume = Get(in + 40, 8);
    journal->temporary.index = Get(in + 48, 8);
    journal->temporary.size = int64_t(Get(in + 56, 8));
    journal->temporary.modified = int64_t(Get(in + 64, 8));
    journal->point.oldTailLength = tailLength;
    memcpy(journal->name, in + kJournalFixed, nameLength);
    journal->name[nameLength] = '\0';
    memcpy(journal->point.oldTail, in + kJournalFixed + nameLength, tailLength);
    journal->length = body + 4;
    journal->checksum = uint32_t(Get(in + body, 4));
    const unsigned char* mark = in + journal->length;
    journal->committed = length >= journal->length + kCommitLength &&
                         memcmp(mark, kCommitMagic, sizeof kCommitMagic) == 0 &&
                         Get(mark + 8, 4) == journal->checksum;
    return journal->point.position >= 0 &&
           journal->point.position + int64_t(tailLength) == journal->point.fileLength;
}

void EncodeCommit(uint32_t checksum, unsigned char (&out)[kCommitLength]) {
    memcpy(out, kCommitMagic, sizeof kCommitMagic);
    Put(out + 8, checksum, 4);
}

// The temporary file the journal recorded, unchanged since: the same file, size and time of
// last write. Anything else was put there by the host after that merge.
bool IsRecordedTemporary(const FileInfo& now, const FileInfo& recorded) {
    return now.kind == FileKind::Regular && platform::SameFile(now, recorded) &&
           now.size == recorded.size && now.modified == recorded.modified;
}

// Puts the saved bytes from the merge position on back and the old length, on stable storage.
// Through a fresh stream, so that whatever a failed one still buffered is gone first.
bool RollBack(const char* path, const MergePoint& point) {
    Stream target;
    if (!target.Open(path, StreamMode::UpdateBinary) || !target.Seek(point.position, SEEK_SET) ||
        !target.Write(point.oldTail, point.oldTailLength))
        return false;
    int64_t length = target.Length();
    if (length < 0 || (length > point.fileLength && !target.Truncate(point.fileLength)))
        return false;
    return target.Sync() && target.Close();
}

// Takes the commit mark off again, so that nobody finishes a merge that is being undone.
bool Uncommit(Stream& journal, size_t length) {
    return journal.Truncate(int64_t(length)) && journal.Sync();
}

// A journal not taken as a merge in progress: a torn one, or one whose saved file is gone.
bool DropJournal(const char* journalPath) {
    return platform::RemoveStreamFile(journalPath);
}

enum class Recovery { Failed, Finished, Continue };

// Finishes or undoes the merge that the journal of this temporary file describes. Finished: it
// was a merge of this very saved file (the saved file's identity) and it is complete now.
Recovery Recover(const char* path, const MergePaths& paths, const FileInfo& saved) {
    unsigned char record[kJournalCapacity];
    size_t length = 0;
    {
        Stream stream;
        if (!stream.Open(paths.journal, StreamMode::ReadBinary))
            return Recovery::Failed;
        length = stream.Read(record, sizeof record);
        if (stream.HasError() || !stream.Close())
            return Recovery::Failed;
    }
    Journal journal;
    char targetPath[kPathCapacity];
    bool whole = DecodeJournal(record, length, &journal) && text::CopyBounded(targetPath, path);
    if (whole) {
        targetPath[paths.folderLength] = '\0';
        whole = text::AppendBounded(targetPath, journal.name);
    }
    if (!whole)
        return DropJournal(paths.journal) ? Recovery::Continue : Recovery::Failed;
    FileInfo target;
    if (!platform::QueryStreamFile(targetPath, &target))
        return Recovery::Failed;
    if (target.kind != FileKind::Regular || !platform::SameFile(target, journal.saved))
        return DropJournal(paths.journal) ? Recovery::Continue : Recovery::Failed;

    if (!journal.committed) {
        if (!RollBack(targetPath, journal.point) || !DropJournal(paths.journal))
            return Recovery::Failed;
        return Recovery::Continue;
    }
    FileInfo temporary;
    if (!platform::QueryStreamFile(paths.temporary, &temporary))
        return Recovery::Failed;
    bool consumed = IsRecordedTemporary(temporary, journal.temporary);
    if (consumed && !platform::RemoveStreamFile(paths.temporary)) {
        // Still held by another program: the merge is undone after all and the temporary file
        // kept, so that a later call merges it once.
        Stream stream;
        if (stream.Open(paths.journal, StreamMode::UpdateBinary) &&
            Uncommit(stream, journal.length) && stream.Close() &&
            RollBack(targetPath, journal.point))
            DropJournal(paths.journal);
        return Recovery::Failed;
    }
    if (consumed && !platform::SyncStreamFolder(paths.temporary))
        return Recovery::Failed;
    DropJournal(paths.journal);
    bool ours = consumed || temporary.kind == FileKind::Missing;
    return ours && platform::SameFile(target, saved) ? Recovery::Finished : Recovery::Continue;
}

// Copies the temporary file to the target's position in blocks; the number of bytes copied, or
// -1 when a read or a write failed.
int64_t CopyBlocks(Stream& temporary, Stream& target, BlockBuffer& block) {
    int64_t copied = 0;
    size_t read = 0;
    do {
        memset(block, 0, kBlockSize);
        read = temporary.Read(block, kBlockSize);
        if (temporary.HasError() || !target.Write(block, read))
            return -1;
        copied += int64_t(read);
    } while (read == kBlockSize);
    return copied;
}

// Copies, cuts the target where the copy ends and puts it all on stable storage. An empty
// temporary file carries no content, so it does not cut the saved program at its "M17".
bool CopyIntoTarget(Stream& temporary, Stream& target, const MergePoint& point,
                    BlockBuffer& block) {
    if (!target.Seek(point.position, SEEK_SET))
        return false;
    int64_t copied = CopyBlocks(temporary, target, block);
    if (copied < 0)
        return false;
    // A copy that reaches the old end already ends the file; cutting it there anyway would cost
    // the file system a walk over the whole file for nothing.
    bool shorterThanTheOldTail = point.position + copied < point.fileLength;
    if (copied > 0 && shorterThanTheOldTail && !target.Truncate(point.position + copied))
        return false;
    return target.Flush() && target.Sync() && target.Close() && temporary.Close();
}

// Creates the journal and puts it, and its name in the folder, on stable storage.
bool WriteJournal(const char* path, const MergePaths& paths, Journal* journal, Stream& stream) {
    text::CopyBounded(journal->name, path + paths.folderLength);
    unsigned char record[kJournalCapacity];
    journal->length = EncodeJournal(*journal, record);
    journal->checksum = uint32_t(Get(record + journal->length - 4, 4));
    return stream.Open(paths.journal, StreamMode::WriteBinary) &&
           stream.Write(record, journal->length) && stream.Sync() &&
           platform::SyncStreamFolder(paths.journal);
}

int16_t MergeAt(const char* path, const MergePaths& paths, const FileInfo& saved, Stream& target,
                const MergePoint& point, BlockBuffer& block) {
    Stream temporary;
    if (!temporary.Open(paths.temporary, StreamMode::ReadBinary))
        return 0;
    Journal journal;
    journal.point = point;
    journal.saved = saved;
    Stream journalStream;
    if (!temporary.Query(&journal.temporary) || journal.temporary.kind != FileKind::Regular ||
        !WriteJournal(path, paths, &journal, journalStream)) {
        // The saved file is untouched; a journal left behind is torn or rolls back nothing.
        if (journalStream.IsOpen()) {
            journalStream.Close();
            platform::RemoveStreamFile(paths.journal);
        }
        return 0;
    }
    if (!CopyIntoTarget(temporary, target, point, block)) {
        target.Close();
        temporary.Close();
        if (RollBack(path, point) && journalStream.Close())
            platform::RemoveStreamFile(paths.journal);
        return 0;
    }
    unsigned char mark[kCommitLength];
    EncodeCommit(journal.checksum, mark);
    bool committed = journalStream.Write(mark, sizeof mark) && journalStream.Sync();
    // A temporary file that cannot be removed (another program holds it) would be merged once
    // more by the next call: the merge is undone instead, and the temporary file kept.
    if (!committed || !platform::RemoveStreamFile(paths.temporary)) {
        if (Uncommit(journalStream, journal.length) && RollBack(path, point) &&
            journalStream.Close())
            platform::RemoveStreamFile(paths.journal);
        return 0;
    }
    // Until the removal is on stable storage the journal must stay: after a power loss it tells
    // the next call that the temporary file that came back was merged already.
    if (!platform::SyncStreamFolder(paths.temporary))
        return 1;
    if (journalStream.Close())
        platform::RemoveStreamFile(paths.journal);
    return 1;
}

// A file that may stand where the temporary file or the journal is expected.
bool MissingOrRegular(const FileInfo& info) {
    return info.kind == FileKind::Missing || info.kind == FileKind::Regular;
}

}  // namespace

int16_t MergeSubprogram(const char* path) {
    MergePaths paths;
    if (path == nullptr || !FormPaths(path, &paths))
        return 0;
    // Merging a temporary file into itself would read what it writes, without end: by spelling,
    // and by identity for every other name of the same file.
    if (text::EqualsIgnoreCase(path, paths.temporary))
        return 0;
    FileInfo saved;
    FileInfo temporary;
    FileInfo journal;
    if (!platform::QueryStreamFile(path, &saved) || saved.kind != FileKind::Regular ||
        !platform::QueryStreamFile(paths.temporary, &temporary) || !MissingOrRegular(temporary) ||
        platform::SameFile(saved, temporary) ||
        !platform::QueryStreamFile(paths.journal, &journal) || !MissingOrRegular(journal) ||
        platform::SameFile(journal, saved) || platform::SameFile(journal, temporary))
        return 0;
    if (journal.kind == FileKind::Regular) {
        Recovery recovery = Recover(path, paths, saved);
        if (recovery != Recovery::Continue)
            return recovery == Recovery::Finished ? 1 : 0;
        if (!platform::QueryStreamFile(paths.temporary, &temporary) || !MissingOrRegular(temporary))
            return 0;
    }
    Stream target;
    if (!target.Open(path, StreamMode::UpdateBinary))
        return 0;
    BlockBuffer block;
    MergePoint point;
    TailSearch search = FindMergePoint(target, block, &point);
    if (search == TailSearch::Failed)
        return 0;
    if (search == TailSearch::Found)
        return temporary.kind == FileKind::Missing
                   ? 0
                   : MergeAt(path, paths, saved, target, point, block);
    if (!target.Close())
        return 0;
    platform::RemoveStreamFile(paths.temporary);
    return 1;
}
