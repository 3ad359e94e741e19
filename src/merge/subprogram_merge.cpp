// Merge of a temporary part program into the saved one at its "M17", in place, safe against a
// crash or a power loss at any moment, and exclusive: the rollback journal beside the saved file is
// also the lock of every merge that uses its temporary file. The protocol is written up in the
// README ("The merge journal"); this file holds its phases and the journal's layout.
#include "merge/subprogram_merge.h"

#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "platform/platform.h"
#include "platform/stream.h"

namespace {

using platform::ExclusiveOpen;
using platform::FileInfo;
using platform::FileKind;
using platform::FileOwner;
using platform::Stream;
using platform::StreamMode;

constexpr size_t kPathCapacity = kMergePathCapacity;
constexpr size_t kExtensionCapacity = kMergeExtensionCapacity;
constexpr size_t kTailWindow = kMergeTailWindow;
constexpr size_t kBlockSize = 512;
// The bytes before the merge position that the journal fingerprints, so that a program saved
// again since the crash is told from the one the journal describes.
constexpr size_t kFingerprintWindow = 512;
constexpr size_t kWindowRead = kTailWindow + kFingerprintWindow;
// No file is this long; the bound keeps every sum of a journal's lengths from overflowing.
constexpr int64_t kMaxFileLength = int64_t(1) << 62;
// How long a call waits for another merge of the same temporary file: 200 pauses of 10 ms (on
// Win32 a pause may last a timer tick, up to about 16 ms).
constexpr int kLockAttempts = 200;
constexpr unsigned kLockPauseMilliseconds = 10;
// A journal that fails a test is renamed "<journal>~1" ... "~9" for a person to look at.
constexpr int kAsideNames = 9;
constexpr char kTemporaryPrefix[] = "TMP.";
// "TMP~" and the extension, its separators as "~": no dot, so no program pattern of the panel
// matches it, and it is exactly as long as the temporary file's name.
constexpr char kJournalPrefix[] = "TMP~";

// First the saved file's last bytes and a terminator; then the blocks of the copy.
using Window = char[kWindowRead + 1];

struct MergePoint {
    int64_t fileLength;
    int64_t position;  // of the "M"
    size_t oldTailLength;
    char oldTail[kTailWindow];  // the saved bytes from the "M" to the end
    size_t fingerprintLength;   // min(position, 512)
    uint32_t fingerprint;       // CRC-32 of the bytes before the position
};

enum class TailSearch { Found, NotFound, Failed };

struct MergePaths {
    char temporary[kPathCapacity];
    char journal[kPathCapacity];
    const char* name;  // the saved file's name: its path after the last backslash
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
    size_t folderLength = size_t(lastBackslash - path) + 1;
    paths->name = path + folderLength;
    paths->temporary[folderLength] = '\0';
    text::CopyBounded(paths->journal, paths->temporary);
    if (!text::AppendBounded(paths->temporary, kTemporaryPrefix) ||
        !text::AppendBounded(paths->temporary, extension))
        return false;
    text::AppendBounded(paths->journal, kJournalPrefix);
    text::AppendBounded(paths->journal, extension);
    for (char* c = paths->journal + folderLength; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/')
            *c = '~';
    }
    return true;
}

uint32_t Crc32(const void* data, size_t length) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Reads the last min(length, 1024) bytes and looks for the first "M17" before any NUL among the
// last 512 of them; the bytes before it give the fingerprint.
TailSearch FindMergePoint(Stream& target, Window& window, MergePoint* point) {
    int64_t length = target.Length();
    if (length < 0)
        return TailSearch::Failed;
    size_t readLength = length < int64_t(kWindowRead) ? size_t(length) : kWindowRead;
    size_t tailLength = length < int64_t(kTailWindow) ? size_t(length) : kTailWindow;
    if (!target.Seek(-int64_t(readLength), SEEK_END))
        return TailSearch::Failed;
    if (target.Read(window, readLength) != readLength)
        return TailSearch::Failed;
    window[readLength] = '\0';
    const char* tail = window + readLength - tailLength;
    const char* found = strstr(tail, "M17");
    if (found == nullptr)
        return TailSearch::NotFound;
    size_t offset = size_t(found - tail);
    point->fileLength = length;
    point->position = length - int64_t(tailLength) + int64_t(offset);
    point->oldTailLength = tailLength - offset;
    memcpy(point->oldTail, found, point->oldTailLength);
    point->fingerprintLength = point->position < int64_t(kFingerprintWindow)
                                   ? size_t(point->position)
                                   : kFingerprintWindow;
    point->fingerprint = Crc32(found - point->fingerprintLength, point->fingerprintLength);
    return TailSearch::Found;
}

// The journal, little-endian:
//   0  8  "JLMERGE" and the format version 2
//   8  8  the saved file's old length        16  8  the merge position
//  24  8  the saved file's volume            32  8  its file index
//  40  8  the temporary file's volume        48  8  its file index
//  56  8  the temporary file's size          64  8  its time of last write
//  72  4  CRC-32 of the f bytes before the merge position
//  76  2  f (min(position, 512))             78  2  old tail length t (1 to 512)
//  80  2  saved name length n (1 to 127)     82  n  the saved file's name
//  82+n t the old tail, from the "M" to the old end
//  82+n+t 4  CRC-32 of all bytes before it
// and, once the merged content is on stable storage, the commit mark "COMMITTD" and the same CRC.
constexpr char kJournalMagic[8] = {'J', 'L', 'M', 'E', 'R', 'G', 'E', 2};
constexpr char kCommitMagic[8] = {'C', 'O', 'M', 'M', 'I', 'T', 'T', 'D'};
constexpr size_t kJournalFixed = 82;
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
    const MergePoint& point = journal.point;
    memcpy(out, kJournalMagic, sizeof kJournalMagic);
    Put(out + 8, uint64_t(point.fileLength), 8);
    Put(out + 16, uint64_t(point.position), 8);
    Put(out + 24, journal.saved.volume, 8);
    Put(out + 32, journal.saved.index, 8);
    Put(out + 40, journal.temporary.volume, 8);
    Put(out + 48, journal.temporary.index, 8);
    Put(out + 56, uint64_t(journal.temporary.size), 8);
    Put(out + 64, uint64_t(journal.temporary.modified), 8);
    Put(out + 72, point.fingerprint, 4);
    size_t nameLength = strlen(journal.name);
    Put(out + 76, point.fingerprintLength, 2);
    Put(out + 78, point.oldTailLength, 2);
    Put(out + 80, nameLength, 2);
    memcpy(out + kJournalFixed, journal.name, nameLength);
    memcpy(out + kJournalFixed + nameLength, point.oldTail, point.oldTailLength);
    size_t length = kJournalFixed + nameLength + point.oldTailLength;
    Put(out + length, Crc32(out, length), 4);
    return length + 4;
}

// Torn: not a whole record of ours (never followed by a change of the saved file), dropped.
// Unusable: a whole record that no merge of ours wrote (another version, bytes after a commit
// mark, a NUL in the name, lengths that do not add up, an old tail that does not start at an
// "M17"), set aside. The name is only ever compared with the call's own, never used as a path.
enum class JournalState { Torn, Unusable, Whole };

// Every length is checked before it is added to another, so no sum can overflow.
bool LengthsAddUp(const MergePoint& point, int64_t temporarySize) {
    return point.fileLength >= 0 && point.fileLength <= kMaxFileLength && point.position >= 0 &&
           point.position <= point.fileLength &&
           point.fileLength - point.position == int64_t(point.oldTailLength) &&
           temporarySize >= 0 && temporarySize <= kMaxFileLength &&
           point.fingerprintLength == (point.position < int64_t(kFingerprintWindow)
                                           ? size_t(point.position)
                                           : kFingerprintWindow);
}

JournalState DecodeJournal(const unsigned char* in, size_t length, Journal* journal) {
    if (length < sizeof kJournalMagic || memcmp(in, kJournalMagic, sizeof kJournalMagic - 1) != 0)
        return JournalState::Torn;
    // Another version's journal (an earlier library's, say) is kept for a person to look at.
    if (in[7] != kJournalMagic[7])
        return JournalState::Unusable;
    if (length < kJournalFixed + 4)
        return JournalState::Torn;
    size_t tailLength = size_t(Get(in + 78, 2));
    size_t nameLength = size_t(Get(in + 80, 2));
    if (tailLength == 0 || tailLength > kTailWindow || nameLength == 0 ||
        nameLength >= kPathCapacity)
        return JournalState::Torn;
    size_t body = kJournalFixed + nameLength + tailLength;
    if (length < body + 4 || Get(in + body, 4) != Crc32(in, body))
        return JournalState::Torn;
    MergePoint& point = journal->point;
    point.fileLength = int64_t(Get(in + 8, 8));
    point.position = int64_t(Get(in + 16, 8));
    journal->saved = FileInfo{FileKind::Regular, Get(in + 24, 8), Get(in + 32, 8), 0, 0};
    journal->temporary = FileInfo{FileKind::Regular, Get(in + 40, 8), Get(in + 48, 8),
                                  int64_t(Get(in + 56, 8)), int64_t(Get(in + 64, 8))};
    point.fingerprint = uint32_t(Get(in + 72, 4));
    point.fingerprintLength = size_t(Get(in + 76, 2));
    point.oldTailLength = tailLength;
    memcpy(point.oldTail, in + kJournalFixed + nameLength, tailLength);
    memcpy(journal->name, in + kJournalFixed, nameLength);
    journal->name[nameLength] = '\0';
    journal->length = body + 4;
    journal->checksum = uint32_t(Get(in + body, 4));
    const unsigned char* mark = in + journal->length;
    journal->committed = length == journal->length + kCommitLength &&
                         memcmp(mark, kCommitMagic, sizeof kCommitMagic) == 0 &&
                         Get(mark + 8, 4) == journal->checksum;
    // A commit mark torn by a crash is shorter than a whole one; nothing of ours is longer.
    bool ours = length <= journal->length + kCommitLength && strlen(journal->name) == nameLength &&
                tailLength >= 3 && memcmp(point.oldTail, "M17", 3) == 0 &&
                LengthsAddUp(point, journal->temporary.size);
    return ours ? JournalState::Whole : JournalState::Unusable;
}

void EncodeCommit(uint32_t checksum, unsigned char (&out)[kCommitLength]) {
    memcpy(out, kCommitMagic, sizeof kCommitMagic);
    Put(out + 8, checksum, 4);
}

// Empties the journal, then removes it while it is still held, so that nobody takes the lock of a
// journal that is going; true when it is gone. Emptied first because a name whose delete is
// pending can still be opened on some systems (Wine): a call that opens it then finds a journal
// with nothing to recover, which it drops, rather than a finished merge to answer 1 for again.
bool Release(const MergePaths& paths, Stream& journal) {
    journal.Truncate(0);  // at worst the full journal goes, as it would without this
    bool removed = platform::RemoveStreamFile(paths.journal);
    journal.Close();
    return removed;
}

// Renames what stands at the journal's name to the first free "<journal>~1" ... "~9", a name a
// person can find; the rename never follows a link.
bool RenameAside(const MergePaths& paths) {
    for (int n = 1; n <= kAsideNames; ++n) {
        char aside[kPathCapacity + 4];
        text::FormatBounded(aside, sizeof aside, "%s~%d", paths.journal, n);
        if (platform::RenameStreamFile(paths.journal, aside))
            return true;
    }
    return false;
}

// A journal of ours that fails a test goes out of the way; when every such name is taken, it is
// dropped.
bool SetAside(const MergePaths& paths, Stream& journal) {
    if (!RenameAside(paths))
        return Release(paths, journal);
    journal.Close();
    return true;
}

// What another user left at the journal's name, or a journal others may have written, is never
// read: renamed out of the way, or removed when every such name is taken, but never emptied, so
// that a folder that allows neither (one where only a file's owner may rename it) is left as it
// was. Any stream of it is let go.
bool MoveAside(const MergePaths& paths, Stream& journal) {
    bool moved = RenameAside(paths) || platform::RemoveStreamFile(paths.journal);
    journal.Close();
    return moved;
}

// Puts the saved bytes from the merge position on back and the old length, on stable storage.
bool RollBack(Stream& target, const MergePoint& point) {
    if (!target.Seek(point.position, SEEK_SET) || !target.Write(point.oldTail, point.oldTailLength))
        return false;
    int64_t length = target.Length();
    if (length < 0 || (length > point.fileLength && !target.Truncate(point.fileLength)))
        return false;
    return target.Sync();
}

// The one undo of a merge, its own or one a journal describes, on the file it wrote, which the
// call still holds (the saved name may name another file by now): whatever a failed write left
// in the target's buffer is dropped first; then the commit mark goes, so that nobody finishes a
// merge that is being undone; then the old tail and length go back; then the journal. Whatever
// fails, the journal stays for the next call to undo.
void Undo(Stream& target, const MergePaths& paths, const Journal& record, Stream& journal,
          bool committed) {
    bool renewed = target.Renew();
    if ((committed && !(journal.Truncate(int64_t(record.length)) && journal.Sync())) || !renewed ||
        !RollBack(target, record.point) || !target.Close()) {
        target.Close();
        journal.Close();
        return;
    }
    Release(paths, journal);
}

// The saved name still names the file the call writes. A host that saves the program again by
// replacing it (a new file renamed over the name) while it is merged must find its save kept,
// and the temporary file kept for a merge into it.
bool StillNamed(const char* path, const FileInfo& written) {
    FileInfo named;
    return platform::QueryStreamFile(path, &named) && platform::SameFile(named, written);
}

enum class Proof { Matches, Differs, Failed };

// Whether the saved file is in a state the journal's merge can have left: the same bytes before
// the merge position, a length the copy and the cut can have made, and from the position on
// every byte either the old tail's or the temporary file's (when that is the recorded one) or,
// past the old end, a NUL a power loss can leave. Committed: exactly the merged content.
// Reads no more than the copy wrote, so it costs what the merge cost.
Proof ProveCrashState(Stream& target, Stream* temporary, const Journal& journal) {
    const MergePoint& point = journal.point;
    int64_t length = target.Length();
    if (length < 0)
        return Proof::Failed;
    if (point.position > length)
        return Proof::Differs;
    char saved[kBlockSize];
    char copied[kBlockSize];
    size_t prefix = point.fingerprintLength;
    if (!target.Seek(point.position - int64_t(prefix), SEEK_SET))
        return Proof::Failed;
    size_t read = target.Read(saved, prefix);
    if (target.HasError())
        return Proof::Failed;
    if (read != prefix || Crc32(saved, prefix) != point.fingerprint)
        return Proof::Differs;

    int64_t newLength = journal.committed || temporary != nullptr ? journal.temporary.size : 0;
    int64_t copyEnd = point.position + newLength;
    bool lengthPossible =
        journal.committed ? length == (newLength > 0 ? copyEnd : point.fileLength)
                          : (length >= point.fileLength &&
                             length <= (copyEnd > point.fileLength ? copyEnd : point.fileLength)) ||
                                (newLength > 0 && copyEnd < point.fileLength && length == copyEnd);
    if (!lengthPossible)
        return Proof::Differs;
    // A committed merge whose temporary file is gone leaves nothing to compare the copy with.
    if (journal.committed && temporary == nullptr && newLength > 0)
        return Proof::Matches;

    int64_t span = length - point.position;
    for (int64_t at = 0; at < span; at += int64_t(kBlockSize)) {
        size_t block = span - at < int64_t(kBlockSize) ? size_t(span - at) : kBlockSize;
        size_t fromTemporary = 0;
        if (temporary != nullptr && at < newLength)
            fromTemporary = newLength - at < int64_t(block) ? size_t(newLength - at) : block;
        if (target.Read(saved, block) != block ||
            (fromTemporary > 0 && temporary->Read(copied, fromTemporary) != fromTemporary))
            return target.HasError() || (temporary != nullptr && temporary->HasError())
                       ? Proof::Failed
                       : Proof::Differs;
        for (size_t i = 0; i < block; ++i) {
            int64_t offset = at + int64_t(i);
            bool old = offset < int64_t(point.oldTailLength)
                           ? saved[i] == point.oldTail[offset]
                           : !journal.committed && saved[i] == '\0';
            bool merged = i < fromTemporary && saved[i] == copied[i];
            bool possible = journal.committed ? (newLength > 0 ? merged : old) : old || merged;
            if (!possible)
                return Proof::Differs;
        }
    }
    return Proof::Matches;
}

enum class Recorded { Same, Other, Missing, Failed };

// Opens the temporary file when it is the one the journal recorded: the same file, size and time
// of last write. Anything else was put there by the host after that merge.
Recorded OpenRecordedTemporary(const MergePaths& paths, const FileInfo& recorded,
                               Stream& temporary) {
    FileInfo now;
    if (!platform::QueryStreamFile(paths.temporary, &now, false))
        return Recorded::Failed;
    if (now.kind == FileKind::Missing)
        return Recorded::Missing;
    if (now.kind != FileKind::Regular ||
        !temporary.Open(paths.temporary, StreamMode::ReadBinaryUnlinked) || !temporary.Query(&now))
        return Recorded::Other;
    bool same = platform::SameFile(now, recorded) && now.size == recorded.size &&
                now.modified == recorded.modified;
    if (!same)
        temporary.Close();
    return same ? Recorded::Same : Recorded::Other;
}

enum class Recovery { Failed, Finished, Continue };

Recovery Dropped(const MergePaths& paths, Stream& journal) {
    return Release(paths, journal) ? Recovery::Continue : Recovery::Failed;
}

Recovery SetAsideAndGoOn(const MergePaths& paths, Stream& journal) {
    return SetAside(paths, journal) ? Recovery::Continue : Recovery::Failed;
}

// Finishes or undoes the merge that a journal left by a crash describes, once it is proved to be
// a merge of this very saved file that the file still shows: undone when not committed; when
// committed, the temporary file it consumed is deleted. Finished: that merge is complete now.
// The journal is held throughout, and gone afterwards unless the recovery failed.
Recovery Recover(const char* path, const MergePaths& paths, Stream& journal) {
    unsigned char record[kJournalCapacity + 1];
    size_t length = journal.Read(record, sizeof record);
    if (journal.HasError()) {
        journal.Close();
        return Recovery::Failed;
    }
    Journal found;
    JournalState state = DecodeJournal(record, length, &found);
    if (state == JournalState::Torn)
        return Dropped(paths, journal);
    if (state == JournalState::Unusable || !text::EqualsIgnoreCase(found.name, paths.name))
        return SetAsideAndGoOn(paths, journal);

    Stream target;
    FileInfo saved;
    if (!target.Open(path, StreamMode::UpdateBinary) || !target.Query(&saved)) {
        journal.Close();
        return Recovery::Failed;
    }
    if (!platform::SameFile(saved, found.saved))
        return SetAsideAndGoOn(paths, journal);
    Stream temporary;
    Recorded recorded = OpenRecordedTemporary(paths, found.temporary, temporary);
    if (recorded == Recorded::Failed) {
        journal.Close();
        return Recovery::Failed;
    }
    Proof proof = ProveCrashState(target, recorded == Recorded::Same ? &temporary : nullptr, found);
    temporary.Close();
    if (proof == Proof::Failed) {
        journal.Close();
        return Recovery::Failed;
    }
    if (proof == Proof::Differs)
        return SetAsideAndGoOn(paths, journal);

    if (!found.committed) {
        if (!RollBack(target, found.point) || !target.Close()) {
            journal.Close();
            return Recovery::Failed;
        }
        return Dropped(paths, journal);
    }
    if (recorded != Recorded::Same) {
        if (!target.Close()) {
            journal.Close();
            return Recovery::Failed;
        }
        Recovery dropped = Dropped(paths, journal);
        return dropped == Recovery::Continue && recorded == Recorded::Missing ? Recovery::Finished
                                                                              : dropped;
    }
    // Still held by another program, or the program saved again by replacing it since: the merge
    // is undone after all and the temporary file kept, so that a later call merges it once. The
    // saved file stays held until the temporary file is gone (on Win32 nobody can replace it).
    if (!StillNamed(path, found.saved) || !platform::RemoveStreamFile(paths.temporary)) {
        Undo(target, paths, found, journal, true);
        return Recovery::Failed;
    }
    target.Close();  // nothing is buffered: the proof only read it
    if (!platform::SyncStreamFolder(paths.temporary)) {
        journal.Close();
        return Recovery::Failed;
    }
    return Dropped(paths, journal) == Recovery::Continue ? Recovery::Finished : Recovery::Failed;
}

enum class Lock { Held, Finished, Failed };

// Another user's file (or link, folder, ...) stands at the name.
bool OtherUsers(const char* path) {
    FileOwner owner;
    return platform::QueryStreamFileOwner(path, &owner) && owner == FileOwner::OtherUser;
}

// Takes the lock of every merge of this temporary file: a new, empty journal that this call alone
// holds. A journal found instead is either held by another merge (wait, a bounded time) or left
// by a crash (recover from it, then try again). What this user did not make alone is never
// applied: moved out of the way, and where the folder does not allow that, the call gives up.
Lock AcquireJournal(const char* path, const MergePaths& paths, Stream& journal) {
    int pauses = 0;
    // Each pass ends in a pause, a recovery or a file moved aside; the bound keeps someone who
    // plants journal after journal from holding the call for ever.
    for (int pass = 0; pass < 2 * kLockAttempts; ++pass) {
        ExclusiveOpen outcome = journal.OpenExclusive(paths.journal, true);
        if (outcome == ExclusiveOpen::Opened)
            return Lock::Held;
        if (outcome == ExclusiveOpen::Exists)
            outcome = journal.OpenExclusive(paths.journal, false);
        switch (outcome) {
            case ExclusiveOpen::Opened: {
                Recovery recovery = Recover(path, paths, journal);
                if (recovery != Recovery::Continue)
                    return recovery == Recovery::Finished ? Lock::Finished : Lock::Failed;
                continue;
            }
            case ExclusiveOpen::Untrusted:
                // Held by this call, so no merge of its owner is at work on it.
                if (!MoveAside(paths, journal))
                    return Lock::Failed;
                continue;
            case ExclusiveOpen::NotAFile:
                // A link, folder or FIFO of our own stays where it is (0); another user's goes.
                if (!OtherUsers(paths.journal) || !MoveAside(paths, journal))
                    return Lock::Failed;
                continue;
            case ExclusiveOpen::Denied:
                // Nothing tells whether a merge of its owner holds it: it gets the time a held
                // journal gets, and is then moved out of the way.
                if (pauses == kLockAttempts) {
                    if (!MoveAside(paths, journal))
                        return Lock::Failed;
                    continue;
                }
                break;
            // Missing: the journal went between the two opens, or is still going (on Win32 a
            // name whose delete is pending until its holder lets go); another call is at work.
            case ExclusiveOpen::Busy:
            case ExclusiveOpen::Missing:
                if (pauses == kLockAttempts)
                    return Lock::Failed;
                break;
            default:
                return Lock::Failed;
        }
        ++pauses;
        platform::SleepMilliseconds(kLockPauseMilliseconds);
    }
    return Lock::Failed;
}

// Copies the temporary file to the target's position in blocks; the number of bytes copied, or
// -1 when a read or a write failed.
int64_t CopyBlocks(Stream& temporary, Stream& target, char* block) {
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

// Copies, cuts the target where the copy ends and puts it all on stable storage; the target stays
// open. A temporary file that changed while it was copied (natively nothing keeps a writer out)
// gave no whole content. An empty temporary file carries no content, so it does not cut the saved
// program at its "M17".
bool CopyIntoTarget(Stream& temporary, Stream& target, const Journal& journal, char* block) {
    const MergePoint& point = journal.point;
    if (!target.Seek(point.position, SEEK_SET))
        return false;
    int64_t copied = CopyBlocks(temporary, target, block);
    FileInfo after;
    if (copied < 0 || !temporary.Query(&after) || copied != journal.temporary.size ||
        after.size != journal.temporary.size || after.modified != journal.temporary.modified)
        return false;
    // A copy that reaches the old end already ends the file; cutting it there anyway would cost
    // the file system a walk over the whole file for nothing.
    bool shorterThanTheOldTail = point.position + copied < point.fileLength;
    if (copied > 0 && shorterThanTheOldTail && !target.Truncate(point.position + copied))
        return false;
    return target.Sync() && temporary.Close();
}

// Writes the record into the held journal and puts it, and its name in the folder, on stable
// storage.
bool WriteJournal(const MergePaths& paths, Journal* record, Stream& journal) {
    text::CopyBounded(record->name, paths.name);
    unsigned char bytes[kJournalCapacity];
    record->length = EncodeJournal(*record, bytes);
    record->checksum = uint32_t(Get(bytes + record->length - 4, 4));
    return journal.Write(bytes, record->length) && journal.Sync() &&
           platform::SyncStreamFolder(paths.journal);
}

// The merge proper, under the held journal: journal, copy, commit, consume, release. The target
// is held from its tail search until the temporary file is gone: on Win32 its share mode keeps a
// replacement of the saved name out until then.
int16_t MergeAt(const char* path, const MergePaths& paths, Stream& target, const MergePoint& point,
                Stream& journal, Window& window) {
    Stream temporary;
    Journal record;
    record.point = point;
    FileOwner owner = FileOwner::OtherUser;
    // Another user's temporary file is never this host's content (ThreeDistinctFiles told it by
    // its name; this is the file opened).
    if (!temporary.Open(paths.temporary, StreamMode::ReadBinaryUnlinked) ||
        !temporary.Owner(&owner) || owner == FileOwner::OtherUser ||
        !temporary.Query(&record.temporary) || !target.Query(&record.saved) ||
        !WriteJournal(paths, &record, journal)) {
        // The saved file is untouched: the journal rolls nothing back.
        Release(paths, journal);
        return 0;
    }
    // Before the commit, and again after it: a saved name that names another file now (the
    // program saved again by replacing it) undoes the merge of the file it named, keeps the save
    // and keeps the temporary file.
    if (!CopyIntoTarget(temporary, target, record, window) || !StillNamed(path, record.saved)) {
        temporary.Close();
        Undo(target, paths, record, journal, false);
        return 0;
    }
    unsigned char mark[kCommitLength];
    EncodeCommit(record.checksum, mark);
    // A temporary file that cannot be removed (another program holds it) would be merged once
    // more by the next call: the merge is undone instead, and the temporary file kept.
    if (!journal.Write(mark, sizeof mark) || !journal.Sync() || !StillNamed(path, record.saved) ||
        !platform::RemoveStreamFile(paths.temporary)) {
        Undo(target, paths, record, journal, true);
        return 0;
    }
    target.Close();  // nothing is buffered since its sync: the close can lose nothing
    // Until the removal is on stable storage the journal must stay: after a power loss it tells
    // the next call that the temporary file that came back was merged already.
    if (!platform::SyncStreamFolder(paths.temporary))
        return 1;
    Release(paths, journal);
    return 1;
}

// Under the held journal: the tail search, then the merge, or, without an "M17", the temporary
// file's removal.
int16_t MergeHeld(const char* path, const MergePaths& paths, Stream& journal) {
    Stream target;
    Window window;
    MergePoint point;
    TailSearch search = TailSearch::Failed;
    if (target.Open(path, StreamMode::UpdateBinary))
        search = FindMergePoint(target, window, &point);
    if (search == TailSearch::Found)
        return MergeAt(path, paths, target, point, journal, window);
    if (search == TailSearch::Failed || !target.Close()) {
        Release(paths, journal);
        return 0;
    }
    platform::RemoveStreamFile(paths.temporary);
    Release(paths, journal);
    return 1;
}

// A file that may stand where the temporary file or the journal is expected.
bool MissingOrRegular(const FileInfo& info) {
    return info.kind == FileKind::Missing || info.kind == FileKind::Regular;
}

// The saved file, the temporary file and the journal's name are three different files, and none
// is a link, folder, FIFO or device where a file is expected (at the journal's name another
// user's may stand: it is moved aside). Merging a temporary file into itself would read what it
// writes, without end. The temporary file is the calling user's: another user's is a colleague's
// pending merge into their own program, or one planted in a shared folder, never this host's.
bool ThreeDistinctFiles(const char* path, const MergePaths& paths) {
    FileInfo saved;
    FileInfo temporary;
    FileInfo journal;
    return platform::QueryStreamFile(path, &saved) && saved.kind == FileKind::Regular &&
           platform::QueryStreamFile(paths.temporary, &temporary, false) &&
           MissingOrRegular(temporary) && !platform::SameFile(saved, temporary) &&
           (temporary.kind == FileKind::Missing || !OtherUsers(paths.temporary)) &&
           platform::QueryStreamFile(paths.journal, &journal, false) &&
           (MissingOrRegular(journal) || OtherUsers(paths.journal)) &&
           !platform::SameFile(journal, saved) && !platform::SameFile(journal, temporary);
}

}  // namespace

int16_t MergeSubprogram(const char* path) {
    MergePaths paths;
    if (path == nullptr || !FormPaths(path, &paths))
        return 0;
    if (text::EqualsIgnoreCase(path, paths.temporary) || !ThreeDistinctFiles(path, paths))
        return 0;
    Stream journal;
    Lock lock = AcquireJournal(path, paths, journal);
    if (lock != Lock::Held)
        return lock == Lock::Finished ? 1 : 0;
    return MergeHeld(path, paths, journal);
}

namespace {

MergePlan::Found FoundAt(const char* path) {
    FileInfo info;
    if (!platform::QueryStreamFile(path, &info, false) || info.kind == FileKind::Missing)
        return MergePlan::Found::Nothing;
    if (OtherUsers(path))
        return MergePlan::Found::OtherUsers;
    return info.kind == FileKind::Regular ? MergePlan::Found::File : MergePlan::Found::NotAFile;
}

}  // namespace

MergePlan PlanMerge(const char* path) {
    MergePlan plan;
    MergePaths paths;
    if (path == nullptr || !FormPaths(path, &paths))
        return plan;
    text::CopyBounded(plan.temporaryPath, paths.temporary);
    text::CopyBounded(plan.journalPath, paths.journal);
    plan.pathsAccepted = !text::EqualsIgnoreCase(path, paths.temporary);
    plan.temporary = FoundAt(paths.temporary);
    plan.journal = FoundAt(paths.journal);
    FileInfo saved;
    Stream target;
    if (!platform::QueryStreamFile(path, &saved) || saved.kind != FileKind::Regular ||
        !target.Open(path, StreamMode::ReadBinary))
        return plan;
    Window window;
    MergePoint point;
    TailSearch search = FindMergePoint(target, window, &point);
    int64_t length = target.Length();
    if (search == TailSearch::Failed || length < 0)
        return plan;
    plan.savedLength = length;
    plan.tailStart = length > int64_t(kTailWindow) ? length - int64_t(kTailWindow) : 0;
    if (search == TailSearch::Found)
        plan.mergePoint = point.position;
    return plan;
}
