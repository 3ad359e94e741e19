// Merge of a temporary part program into the saved one at its "M17". When the copy cannot be
// completed the saved file is put back as it was and the temporary file is kept.
#include "merge/subprogram_merge.h"

#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "platform/stream.h"

namespace {

using platform::Stream;
using platform::StreamMode;

constexpr size_t kPathCapacity = 128;
constexpr size_t kExtensionCapacity = 12;
constexpr size_t kTailWindow = 512;
constexpr size_t kBlockSize = 512;
constexpr char kTemporaryPrefix[] = "TMP.";

// The block buffer: first the saved file's tail and its terminator, then the blocks of the copy.
using BlockBuffer = char[kBlockSize + 1];

// Where the copy starts, and the saved bytes from there to the end, so that a failed copy can be
// undone: they are never more than the tail window.
struct MergePoint {
    int64_t fileLength;
    int64_t position;  // of the "M"
    size_t oldTailLength;
    char oldTail[kTailWindow];
};

enum class TailSearch { Found, NotFound, Failed };

// The directory part of the path, then "TMP.", then the text after the last dot of the whole path.
// False when the path has no backslash or no dot, or a field would have to be cut.
bool FormTemporaryPath(const char* path, char (&temporaryPath)[kPathCapacity]) {
    const char* lastDot = strrchr(path, '.');
    if (strrchr(path, '\\') == nullptr || lastDot == nullptr)
        return false;
    char extension[kExtensionCapacity];
    if (!text::CopyBounded(extension, lastDot + 1))
        return false;
    if (!text::CopyBounded(temporaryPath, path))
        return false;
    strrchr(temporaryPath, '\\')[1] = '\0';
    return text::AppendBounded(temporaryPath, kTemporaryPrefix) &&
           text::AppendBounded(temporaryPath, extension);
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

// Puts the saved bytes back after a failed copy. Through a fresh stream, so that whatever the
// failed one still buffered is gone first. Best effort: the temporary file still holds the new
// content.
void RestoreSavedFile(const char* path, const MergePoint& point) {
    Stream target;
    if (!target.Open(path, StreamMode::UpdateBinary) || !target.Seek(point.position, SEEK_SET))
        return;
    if (target.Write(point.oldTail, point.oldTailLength))
        target.Truncate(point.fileLength);
}

// Copies, cuts the target where the copy ends and makes sure it all reached the file. An empty
// temporary file carries no content, so it does not cut the saved program at its "M17".
bool CopyIntoTarget(Stream& temporary, Stream& target, const MergePoint& point,
                    BlockBuffer& block) {
    int64_t copied = CopyBlocks(temporary, target, block);
    if (copied < 0)
        return false;
    // A copy that reaches the old end already ends the file; cutting it there anyway would cost
    // the file system a walk over the whole file for nothing.
    bool shorterThanTheOldTail = point.position + copied < point.fileLength;
    if (copied > 0 && shorterThanTheOldTail && !target.Truncate(point.position + copied))
        return false;
    return target.Flush() && target.Close() && temporary.Close();
}

int16_t MergeAt(const char* path, const char* temporaryPath, Stream& target,
                const MergePoint& point, BlockBuffer& block) {
    if (!target.Seek(point.position, SEEK_SET))
        return 0;
    Stream temporary;
    if (!temporary.Open(temporaryPath, StreamMode::ReadBinary))
        return 0;
    if (!CopyIntoTarget(temporary, target, point, block)) {
        target.Close();
        temporary.Close();
        RestoreSavedFile(path, point);
        return 0;
    }
    // The merged content is complete; a temporary file left behind loses nothing.
    platform::RemoveStreamFile(temporaryPath);
    return 1;
}

}  // namespace

int16_t MergeSubprogram(const char* path) {
    char temporaryPath[kPathCapacity];
    if (path == nullptr || !FormTemporaryPath(path, temporaryPath))
        return 0;
    // Merging a temporary file into itself would read what it writes, without end.
    if (text::EqualsIgnoreCase(path, temporaryPath))
        return 0;
    Stream target;
    if (!target.Open(path, StreamMode::UpdateBinary))
        return 0;
    BlockBuffer block;
    MergePoint point;
    TailSearch search = FindMergePoint(target, block, &point);
    if (search == TailSearch::Failed)
        return 0;
    if (search == TailSearch::Found)
        return MergeAt(path, temporaryPath, target, point, block);
    if (!target.Close())
        return 0;
    platform::RemoveStreamFile(temporaryPath);
    return 1;
}
