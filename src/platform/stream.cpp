// Stream layer over the platform's raw binary files. Text translation is done here, not by the C
// runtime, so the native and Win32 builds read and write exactly the same bytes.
#include "platform/stream.h"

#include <cstring>
#include <utility>

#include "common/line_cut.h"
#include "common/word_scan.h"
#include "platform/faults.h"
#include "platform/platform.h"

namespace platform {
namespace {

int gOpenStreams = 0;  // to prove that nothing leaks

const char* BinaryModeOf(StreamMode mode) {
    switch (mode) {
        case StreamMode::ReadText:
        case StreamMode::ReadBinary:
        case StreamMode::ReadBinaryUnlinked:
        case StreamMode::ReadBinaryWhole:
            return "rb";
        case StreamMode::WriteText:
        case StreamMode::WriteBinary:
            return "wb";
        case StreamMode::AppendText:
            return "ab";
        case StreamMode::UpdateBinary:
            return "r+b";
    }
    return "rb";
}

}  // namespace

Stream::Stream(Stream&& other) noexcept {
    *this = std::move(other);
}

Stream& Stream::operator=(Stream&& other) noexcept {
    if (this == &other)
        return *this;
    Close();
    file_ = std::exchange(other.file_, nullptr);
    text_ = other.text_;
    error_ = other.error_;
    atEnd_ = other.atEnd_;
    readPosition_ = other.readPosition_;
    readLimit_ = other.readLimit_;
    writeLength_ = std::exchange(other.writeLength_, 0);
    memcpy(readBuffer_, other.readBuffer_, sizeof readBuffer_);
    memcpy(writeBuffer_, other.writeBuffer_, writeLength_);
    return *this;
}

bool Stream::Open(const char* path, StreamMode mode) {
    Close();
    if (faults::Fails(FaultOperation::Open))
        return false;
    faults::FileObserver* observer = faults::Observer();
    if (observer != nullptr)
        observer->opening(path);
    std::FILE* file = mode == StreamMode::ReadBinaryUnlinked ? OpenFileUnlinked(path)
                                                             : OpenFile(path, BinaryModeOf(mode));
    if (file == nullptr)
        return false;
    if (observer != nullptr)
        observer->opened(path, file);
    Adopt(file, mode);
    return true;
}

ExclusiveOpen Stream::OpenExclusive(const char* path, bool create) {
    Close();
    if (faults::Fails(FaultOperation::Open))
        return ExclusiveOpen::Failed;
    faults::FileObserver* observer = faults::Observer();
    if (observer != nullptr)
        observer->opening(path);
    std::FILE* file = nullptr;
    ExclusiveOpen outcome = OpenFileExclusive(path, create, &file);
    if (file == nullptr)
        return outcome;
    if (observer != nullptr)
        observer->opened(path, file);
    Adopt(file, StreamMode::UpdateBinary);
    return outcome;
}

void Stream::Adopt(std::FILE* file, StreamMode mode) {
    file_ = file;
    ++gOpenStreams;
    text_ = mode == StreamMode::ReadText || mode == StreamMode::WriteText ||
            mode == StreamMode::AppendText;
    // Text goes through this stream's own buffers, and a whole file is read in one piece; a
    // buffer of the C library would only copy it once more (and be allocated on the first read
    // or write).
    if (text_ || mode == StreamMode::ReadBinaryWhole)
        setvbuf(file_, nullptr, _IONBF, 0);
    error_ = false;
    atEnd_ = false;
    readPosition_ = 0;
    readLimit_ = 0;
    writeLength_ = 0;
}

bool Stream::FillReadBuffer() {
    if (atEnd_ || error_)
        return false;
    if (faults::Fails(FaultOperation::Read)) {
        error_ = true;
        return false;
    }
    readLimit_ = fread(readBuffer_, 1, sizeof readBuffer_, file_);
    readPosition_ = 0;
    if (readLimit_ == 0) {
        if (ferror(file_))
            error_ = true;
        atEnd_ = true;
        return false;
    }
    return true;
}

// Each run of the read buffer is cut by the one line rule (common/line_cut.h); a CR that ends the
// buffer pairs with a line feed at the start of the next block.
bool Stream::ReadLine(char* buffer, size_t capacity, size_t* read) {
    *read = 0;
    if (capacity == 0)
        return false;
    buffer[0] = '\0';
    if (file_ == nullptr || capacity < 2)
        return false;
    size_t length = 0;
    while (length < capacity - 1) {
        if (readPosition_ == readLimit_ && !FillReadBuffer())
            break;
        const char* run = readBuffer_ + readPosition_;
        lines::LineCut cut = lines::CutLine(run, readLimit_ - readPosition_, capacity - 1 - length);
        memcpy(buffer + length, run, cut.copied);
        length += cut.copied;
        readPosition_ += cut.consumed;
        if (cut.end == lines::LineEnd::kLineFeed) {
            buffer[length++] = '\n';
            break;
        }
        if (cut.end != lines::LineEnd::kReturnAtEnd)
            continue;
        bool pairs = FillReadBuffer() && readBuffer_[0] == '\n';
        buffer[length++] = pairs ? '\n' : '\r';
        if (pairs) {
            readPosition_ = 1;
            break;
        }
    }
    buffer[length] = '\0';
    *read = length;
    return length > 0;
}

bool Stream::FlushWriteBuffer() {
    if (writeLength_ == 0)
        return true;
    size_t length = std::exchange(writeLength_, 0);
    if (fwrite(writeBuffer_, 1, length, file_) != length) {
        error_ = true;
        return false;
    }
    return true;
}

bool Stream::Write(const void* data, size_t size) {
    if (file_ == nullptr)
        return false;
    if (size == 0)
        return true;
    if (faults::Fails(FaultOperation::Write) || !FlushWriteBuffer() ||
        fwrite(data, 1, size, file_) != size) {
        error_ = true;
        return false;
    }
    return true;
}

bool Stream::WriteText(const char* text) {
    return WriteText(text, strlen(text));
}

bool Stream::AppendRaw(const char* data, size_t size) {
    while (size > 0) {
        if (writeLength_ == kBufferSize && !FlushWriteBuffer())
            return false;
        size_t room = kBufferSize - writeLength_;
        size_t piece = size < room ? size : room;
        memcpy(writeBuffer_ + writeLength_, data, piece);
        writeLength_ += piece;
        data += piece;
        size -= piece;
    }
    return true;
}

// Into the write buffer with every line feed as CR LF.
bool Stream::AppendTranslated(const char* text, size_t length) {
    const char* end = text + length;
    while (text < end) {
        const char* lineFeed = static_cast<const char*>(memchr(text, '\n', size_t(end - text)));
        const char* runEnd = lineFeed != nullptr ? lineFeed : end;
        if (!AppendRaw(text, size_t(runEnd - text)))
            return false;
        if (lineFeed == nullptr)
            return true;
        if (!AppendRaw("\r\n", 2))
            return false;
        text = lineFeed + 1;
    }
    return true;
}

bool Stream::WriteText(const char* text, size_t length) {
    if (!text_)
        return Write(text, length);
    if (file_ == nullptr)
        return false;
    if (length == 0)
        return true;
    if (faults::Fails(FaultOperation::Write) || !AppendTranslated(text, length)) {
        error_ = true;
        return false;
    }
    return true;
}

// A binary stream writes the piece as it is, as Write does.
bool Stream::AppendPiece(const TextPiece& piece) {
    if (!text_)
        return FlushWriteBuffer() && fwrite(piece.text, 1, piece.length, file_) == piece.length;
    if (piece.plain)
        return AppendRaw(piece.text, piece.length);
    return AppendTranslated(piece.text, piece.length);
}

// The room a line of these pieces and its CR LF can take at most: every line feed doubles.
size_t Stream::LineBound(const TextPiece* pieces, size_t count) {
    size_t bound = 2;
    for (size_t i = 0; i < count; ++i)
        bound += pieces[i].plain ? pieces[i].length : 2 * pieces[i].length;
    return bound;
}

// A text line that fits the write buffer's room is copied there by words; the buffer is then not
// flushed, just as AppendRaw would not flush it, so the file receives the same blocks.
void Stream::CopyLine(const TextPiece* pieces, size_t count) {
    char* to = writeBuffer_ + writeLength_;
    for (size_t i = 0; i < count; ++i)
        to = CopyTextPiece(to, pieces[i]);
    to[0] = '\r';
    to[1] = '\n';
    writeLength_ = static_cast<size_t>(to + 2 - writeBuffer_);
}

bool Stream::WriteTextLine(const TextPiece* pieces, size_t count) {
    if (file_ == nullptr)
        return false;
    if (faults::Fails(FaultOperation::Write)) {
        error_ = true;
        return false;
    }
    if (text_ && LineBound(pieces, count) <= kBufferSize - writeLength_) {
        CopyLine(pieces, count);
        return true;
    }
    bool written = true;
    for (size_t i = 0; i < count && written; ++i)
        written = AppendPiece(pieces[i]);
    // The line feed needs no search either: in a text mode it is CR LF.
    written = written && AppendPiece(text_ ? TextPiece{"\r\n", 2, true} : TextPiece{"\n", 1, true});
    error_ = error_ || !written;
    return written;
}

size_t Stream::Read(void* data, size_t size) {
    if (file_ == nullptr || size == 0)
        return 0;
    if (faults::Fails(FaultOperation::Read)) {
        error_ = true;
        return 0;
    }
    size_t read = fread(data, 1, size, file_);
    if (read < size && ferror(file_))
        error_ = true;
    return read;
}

bool Stream::Seek(int64_t offset, int origin) {
    if (file_ == nullptr || faults::Fails(FaultOperation::Seek) || !FlushWriteBuffer())
        return false;
    readPosition_ = readLimit_ = 0;
    atEnd_ = false;
    return SeekFile(file_, offset, origin);
}

bool Stream::Truncate(int64_t length) {
    if (file_ == nullptr || faults::Fails(FaultOperation::Truncate))
        return false;
    if (!FlushWriteBuffer() || fflush(file_) != 0)
        return false;
    return TruncateFile(file_, length);
}

int64_t Stream::Length() {
    if (file_ == nullptr || faults::Fails(FaultOperation::Length) || !FlushWriteBuffer())
        return -1;
    int64_t position = TellFile(file_);
    if (position < 0 || !SeekFile(file_, 0, SEEK_END))
        return -1;
    int64_t length = TellFile(file_);
    if (!SeekFile(file_, position, SEEK_SET))
        return -1;
    return length;
}

bool Stream::Flush() {
    if (file_ == nullptr)
        return false;
    if (faults::Fails(FaultOperation::Flush) || !FlushWriteBuffer() || fflush(file_) != 0) {
        error_ = true;
        return false;
    }
    return true;
}

bool Stream::Sync() {
    if (file_ == nullptr)
        return false;
    if (faults::Fails(FaultOperation::Sync) || !FlushWriteBuffer() || fflush(file_) != 0 ||
        !SyncFile(file_)) {
        error_ = true;
        return false;
    }
    if (faults::Observer() != nullptr)
        faults::Observer()->synced(file_);
    return true;
}

bool Stream::Query(FileInfo* info) {
    if (file_ == nullptr || faults::Fails(FaultOperation::Query))
        return false;
    return QueryOpenFile(file_, info);
}

bool Stream::Owner(FileOwner* owner) {
    if (file_ == nullptr || faults::Fails(FaultOperation::Query))
        return false;
    return QueryOpenFileOwner(file_, owner);
}

bool Stream::Renew() {
    if (file_ == nullptr)
        return false;
    std::FILE* fresh = faults::Fails(FaultOperation::Open) ? nullptr : DuplicateFile(file_);
    faults::FileObserver* observer = faults::Observer();
    if (observer != nullptr)
        observer->renewed(file_, fresh);
    AbandonFile(std::exchange(file_, nullptr));
    writeLength_ = 0;
    --gOpenStreams;
    if (fresh == nullptr)
        return false;
    Adopt(fresh, StreamMode::UpdateBinary);
    return true;
}

bool Stream::Close() {
    if (file_ == nullptr)
        return true;
    bool injected = faults::Fails(FaultOperation::Close);
    if (faults::Observer() != nullptr)
        faults::Observer()->closed(file_);
    if (faults::Crashed()) {
        AbandonFile(std::exchange(file_, nullptr));
        writeLength_ = 0;
        --gOpenStreams;
        return false;
    }
    bool written = FlushWriteBuffer();
    // The file is closed in any case: a failed close must not leak the handle.
    bool closed = fclose(std::exchange(file_, nullptr)) == 0 && written;
    --gOpenStreams;
    return closed && !injected;
}

bool RemoveStreamFile(const char* path) {
    if (faults::Fails(FaultOperation::Remove))
        return false;
    faults::FileObserver* observer = faults::Observer();
    return observer != nullptr ? observer->remove(path) : RemoveFile(path);
}

bool RenameStreamFile(const char* from, const char* to) {
    if (faults::Fails(FaultOperation::Rename))
        return false;
    if (faults::Observer() != nullptr)
        faults::Observer()->renamed(from, to);
    return RenameFile(from, to);
}

bool QueryStreamFile(const char* path, FileInfo* info, bool followLink) {
    if (faults::Fails(FaultOperation::Query))
        return false;
    return QueryPath(path, info, followLink);
}

bool QueryStreamFileOwner(const char* path, FileOwner* owner) {
    if (faults::Fails(FaultOperation::Query))
        return false;
    return QueryPathOwner(path, owner);
}

bool SyncStreamFolder(const char* path) {
    if (faults::Fails(FaultOperation::Sync) || !SyncDirectoryOf(path))
        return false;
    if (faults::Observer() != nullptr)
        faults::Observer()->folderSynced(path);
    return true;
}

namespace faults {

int OpenStreamCount() {
    return gOpenStreams;
}

}  // namespace faults
}  // namespace platform
