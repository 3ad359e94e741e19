// The one stream layer: buffered files with Windows text-mode semantics (LF written as CR LF, a CR
// before a LF dropped on reading) so both builds write the same bytes. Every operation passes the
// fault seam (platform/faults.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/line_cut.h"
#include "common/word_scan.h"
#include "platform/faults.h"
#include "platform/file_info.h"

namespace platform {

enum class StreamMode {
    ReadText,      // "r" in text mode
    WriteText,     // "w": created or emptied
    AppendText,    // "a": created when missing
    ReadBinary,    // "rb"
    UpdateBinary,  // "r+b": must exist
    WriteBinary,   // "wb": created or emptied
    // "rb" of an existing regular file, never through a link at its name; on Win32 nobody can
    // write the file while the stream holds it.
    ReadBinaryUnlinked,
    // "rb" of a file read in one piece: no buffer of the C library in between, so one read of
    // the whole file is one read of the system.
    ReadBinaryWhole
};

// The size of each of a stream's read and write buffers: text moves to and from the file in blocks
// of this size, one C-library call each. 8 KiB halves the calls of 4 KiB for long job lists and
// listings and keeps a stream small enough for the stack.
constexpr size_t kStreamBufferSize = 8192;

// One piece of a text line for Stream::WriteTextLine.
struct TextPiece {
    const char* text;
    size_t length;
    bool plain;  // the writer knows it holds no line feed, so it is copied without a search
};

// Copies one piece to `to` (a piece that is not plain with every line feed as CR LF, so the room
// must allow for twice its length); returns the end of what was written.
inline char* CopyTextPiece(char* to, const TextPiece& piece) {
    if (!piece.plain)
        return words::CopyWithCrLf(to, piece.text, piece.length);
    words::CopyShort(to, piece.text, piece.length);
    return to + piece.length;
}

class Stream {
  public:
    constexpr Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    Stream(Stream&& other) noexcept;
    Stream& operator=(Stream&& other) noexcept;
    ~Stream() { Close(); }

    // Opens the file, closing whatever this stream held first. False when it cannot be opened.
    bool Open(const char* path, StreamMode mode);
    // Opens the file for binary update so that this stream alone holds it, as
    // platform::OpenFileExclusive tells (created new, or an existing file with no other name);
    // also held when Untrusted.
    ExclusiveOpen OpenExclusive(const char* path, bool create);
    bool IsOpen() const { return file_ != nullptr; }

    // Text reading: one line of at most capacity - 1 characters, up to and including its line feed,
    // always terminated. False at the end of the file or on a read error (nothing was read). The
    // second form also tells how many characters it put in the buffer, NUL bytes among them.
    bool ReadLine(char* buffer, size_t capacity) {
        size_t length;
        return ReadLine(buffer, capacity, &length);
    }
    bool ReadLine(char* buffer, size_t capacity, size_t* length);
    // The next line as ReadLine would read it with room for `room` characters, seen where it
    // lies in the read buffer: when the buffer holds it up to its line feed, its first byte, and
    // its cut (cut.copied bytes there, then a line feed; lines::CutLine); else null, and the
    // line is for ReadLine. The buffer is filled first when it is empty, as ReadLine would fill
    // it. Nothing is used up until SkipLine.
    const char* PeekLine(size_t room, lines::LineCut* cut) {
        // A fill that fails leaves the stream at its end or in error: ReadLine does not try again.
        if (file_ == nullptr || (readPosition_ == readLimit_ && !FillReadBuffer()))
            return nullptr;
        const char* run = readBuffer_ + readPosition_;
        *cut = lines::CutLine(run, readLimit_ - readPosition_, room);
        return cut->end == lines::LineEnd::kLineFeed ? run : nullptr;
    }
    void SkipLine(const lines::LineCut& cut) { readPosition_ += cut.consumed; }

    // Writes text; in text modes every line feed becomes CR LF. False on any write error.
    bool WriteText(const char* text);
    bool WriteText(const char* text, size_t length);
    // Writes the pieces and a line feed as WriteText writes their concatenation, in one operation
    // of the fault seam, straight into the write buffer: only pieces that are not plain are
    // searched for line feeds.
    bool WriteTextLine(const TextPiece* pieces, size_t count);
    // The same line assembled by its writer in place, when it is known to fit: LineRoom gives the
    // room for a line of at most `bound` bytes (its CR LF included) in the write buffer, or null
    // when the line must go through WriteTextLine (not open, binary, or not enough room).
    // CommitLine ends the line at `end` with CR LF, as the line's one operation of the fault seam;
    // false when it failed, and nothing of the line is kept.
    char* LineRoom(size_t bound) {
        if (file_ == nullptr || !text_ || bound > kBufferSize - writeLength_)
            return nullptr;
        return writeBuffer_ + writeLength_;
    }
    bool CommitLine(char* end) {
        if (faults::Fails(FaultOperation::Write)) {
            error_ = true;
            return false;
        }
        end[0] = '\r';
        end[1] = '\n';
        writeLength_ = static_cast<size_t>(end + 2 - writeBuffer_);
        return true;
    }

    // Binary access.
    size_t Read(void* data, size_t size);  // bytes read; short on end of file or error
    bool Write(const void* data, size_t size);
    bool Seek(int64_t offset, int origin);
    bool Truncate(int64_t length);

    // Length of the whole file in bytes, or -1 when it cannot be determined. Keeps the position.
    int64_t Length();
    bool Flush();
    // Flushes, then puts the file's content on stable storage; false when either fails.
    bool Sync();
    // The kind and identity of the open file; its size counts what reached the file.
    bool Query(FileInfo* info);
    // Whose the open file is (an operation Query of the seam).
    bool Owner(FileOwner* owner);
    // Drops whatever the stream still buffers (a failed write can leave bytes that a later flush
    // would write) and goes on, for binary update, on a fresh C stream of the same open file, so
    // that the file is never let go in between; an operation Open of the seam. False, with the
    // stream closed and nothing of its buffer written, when that fails.
    bool Renew();
    // Closes the file; true when it was not open or closed without error.
    bool Close();
    // True once a read or write on this stream has failed.
    bool HasError() const { return error_; }

  private:
    void Adopt(std::FILE* file, StreamMode mode);
    bool FillReadBuffer();
    bool FlushWriteBuffer();
    bool AppendRaw(const char* data, size_t size);
    bool AppendTranslated(const char* text, size_t length);
    bool AppendPiece(const TextPiece& piece);
    static size_t LineBound(const TextPiece* pieces, size_t count);
    void CopyLine(const TextPiece* pieces, size_t count);

    static constexpr size_t kBufferSize = kStreamBufferSize;

    std::FILE* file_ = nullptr;
    bool text_ = false;
    bool error_ = false;
    bool atEnd_ = false;
    size_t readPosition_ = 0;
    size_t readLimit_ = 0;
    size_t writeLength_ = 0;  // translated text not yet handed to the file
    char readBuffer_[kBufferSize] = {};
    // Text is written through this buffer, so that a command line of many pieces costs one copy
    // and not one C-library call per piece.
    char writeBuffer_[kBufferSize] = {};
};

// Deletes a file; false when it could not be deleted.
bool RemoveStreamFile(const char* path);
// Renames a file; false when the target exists or the rename fails.
bool RenameStreamFile(const char* from, const char* to);
// The kind and identity of the file a path names (kind Missing when there is none); false when
// it cannot be told. Never opens the file, so a FIFO or a device does not block. followLink false:
// a link at the name is told as FileKind::Other.
bool QueryStreamFile(const char* path, FileInfo* info, bool followLink = true);
// Whose the file a path names is; a link at the name is told by its own owner, never followed (an
// operation Query of the seam).
bool QueryStreamFileOwner(const char* path, FileOwner* owner);
// Puts the creations and removals of names in the folder holding path on stable storage (a Sync
// operation of the seam).
bool SyncStreamFolder(const char* path);

}  // namespace platform
