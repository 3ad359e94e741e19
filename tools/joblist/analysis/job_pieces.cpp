// Cutting a job list into the library's reads, by the core's own line cut over each block read;
// the lines are split and judged by the library alone.
#include "analysis/job_pieces.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/line_cut.h"
#include "host/job_list_file.h"

namespace joblist_tool {

constexpr size_t kBlockSize = 65536;

PieceReader::PieceReader(const std::string& path) {
    std::string reason;
    descriptor_ = OpenJobListFile(path, reason);
    if (descriptor_ >= 0)
        block_.reset(new char[kBlockSize]);
}

PieceReader::~PieceReader() {
    if (descriptor_ >= 0)
        close(descriptor_);
}

bool PieceReader::Fill() {
    at_ = end_ = 0;
    while (true) {
        auto got = read(descriptor_, block_.get(), kBlockSize);
        if (got > 0) {
            end_ = size_t(got);
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        failed_ = got < 0;
        return false;
    }
}

// The piece as the stream would read it: the core's cut over each block, with the first lone CR
// noted and the piece's place kept.
bool PieceReader::Next(JobPiece& piece) {
    if (descriptor_ < 0)
        return false;
    piece.text.clear();  // keeps its room: a reader makes no allocation per piece
    piece.loneCr = std::string::npos;
    piece.nul = JobPiece::kUnknown;
    piece.fileLine = fileLine_;
    piece.firstColumn = column_;
    bool lineEnds = false;
    while (!lineEnds && piece.text.size() < kJobLineReadLimit && (at_ < end_ || Fill())) {
        const char* from = block_.get() + at_;
        lines::LineCut cut =
            lines::CutLine(from, end_ - at_, kJobLineReadLimit - piece.text.size());
        // A CR is rare: the bytes taken as they stand are searched only until the first one.
        const void* cr =
            piece.loneCr == std::string::npos ? std::memchr(from, '\r', cut.copied) : nullptr;
        if (cr != nullptr)
            piece.loneCr = piece.text.size() + size_t(static_cast<const char*>(cr) - from);
        piece.text.append(from, cut.copied);
        at_ += cut.consumed;
        lineEnds = cut.end == lines::LineEnd::kLineFeed;
        if (cut.end == lines::LineEnd::kReturnAtEnd) {
            // The CR ended the block; the next one tells whether a line feed pairs with it.
            lineEnds = Fill() && block_[0] == '\n';
            at_ = lineEnds ? 1 : 0;
            if (!lineEnds && piece.loneCr == std::string::npos)
                piece.loneCr = piece.text.size();
            if (!lineEnds)
                piece.text.push_back('\r');
        }
    }
    if (lineEnds) {
        piece.text.push_back('\n');
        ++fileLine_;
        column_ = 1;
    } else {
        column_ += piece.text.size();
    }
    return !piece.text.empty();
}

std::optional<JobPiece> PieceAt(const std::string& path, long long line) {
    if (line < 1)
        return std::nullopt;
    PieceReader reader(path);
    JobPiece piece;
    for (long long number = 1; reader.Next(piece); ++number) {
        if (number == line)
            return piece;
    }
    return std::nullopt;
}

long long WriteContentAfter(const std::string& path, long long blanked, std::FILE* out) {
    PieceReader reader(path);
    if (!reader.Opened())
        return -1;
    JobPiece piece;
    long long after = 0;
    for (long long number = 1; reader.Next(piece); ++number) {
        after += number > blanked ? 1 : 0;
        const std::string& text = number <= blanked ? std::string("\n") : piece.text;
        if (std::fwrite(text.data(), 1, text.size(), out) != text.size())
            return -1;
    }
    return reader.Failed() || std::fflush(out) != 0 ? -1 : after;
}

std::string PieceLineText(const JobPiece& piece) {
    std::string text = piece.text;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

}  // namespace joblist_tool
