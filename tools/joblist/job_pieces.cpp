// Cutting a job list into the library's reads, by the core's own line cut over each block read;
// the lines are split and judged by the library alone.
#include "job_pieces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ascii.h"
#include "common/line_cut.h"
#include "joblist/program_path.h"

namespace joblist_tool {
namespace {

#ifdef _WIN32
// Windows has no FIFOs to block on, and handles are not inherited unless asked for.
constexpr int kOpenFlags = O_RDONLY | O_BINARY;
#else
// If the path turns into a FIFO between the stat and the open, a plain read-only open would wait
// there for a writer; O_NONBLOCK makes it return at once. Reads of a regular file are not changed
// by it. O_CLOEXEC keeps the descriptor from passing to a program started by exec.
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
#endif

const char* FileKind(mode_t mode) {
    if (S_ISDIR(mode))
        return "is a directory";
    if (S_ISFIFO(mode))
        return "is a FIFO, not a job list file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not a job list file";
#ifdef S_ISSOCK
    if (S_ISSOCK(mode))
        return "is a socket, not a job list file";
#endif
    return "is not a regular file";
}

// Opens for reading without blocking and only when it is a regular file; -1 with the reason.
int OpenRegular(const std::string& path, std::string& reason) {
    struct stat info;
    // Looking before opening means that a device or FIFO is normally never opened at all. stat
    // follows symbolic links, so a link to a regular file is accepted.
    if (stat(path.c_str(), &info) != 0) {
        reason = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = FileKind(info.st_mode);
        return -1;
    }
    int descriptor = open(path.c_str(), kOpenFlags);
    if (descriptor < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    // It may have been replaced between the two looks.
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = FileKind(info.st_mode);
        // The caller gets only -1 and could not close the descriptor itself.
        close(descriptor);
        return -1;
    }
    // From here the caller owns the descriptor: CheckJobListFile closes it at once, PieceReader
    // keeps it until its destructor.
    return descriptor;
}

std::string Characters(size_t count) {
    return std::to_string(count) + (count == 1 ? " character" : " characters");
}

}  // namespace

// Opening the file, not just looking at it, also finds missing read permission. No content is
// read, so an empty file passes.
bool CheckJobListFile(const std::string& path, std::string& reason) {
    int descriptor = OpenRegular(path, reason);
    if (descriptor < 0)
        return false;
    close(descriptor);
    return true;
}

// Independent of the piece limit: Next joins text across block borders, so another size changes
// only the number of read calls.
constexpr size_t kBlockSize = 65536;

// The reason for a failed open is dropped here. Such a reader has no block, Opened() is false and
// Next ends at once, while Failed() stays false because no read was tried.
PieceReader::PieceReader(const std::string& path) {
    std::string reason;
    descriptor_ = OpenRegular(path, reason);
    if (descriptor_ >= 0)
        block_.reset(new char[kBlockSize]);
}

PieceReader::~PieceReader() {
    if (descriptor_ >= 0)
        close(descriptor_);
}

// Overwrites the block, so it may be called only when at_ has reached end_; both calls in Next
// test that first.
bool PieceReader::Fill() {
    at_ = end_ = 0;
    while (true) {
        auto got = read(descriptor_, block_.get(), kBlockSize);
        if (got > 0) {
            end_ = size_t(got);
            return true;
        }
        // A signal arrived before any byte was read; nothing is lost by asking again.
        if (got < 0 && errno == EINTR)
            continue;
        // A result of 0 is the end of the file and leaves failed_ false; only a negative one marks
        // a failure.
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

// Reads from the start of the file on each call, so the cost grows with the line number. A file
// that cannot be opened gives the same empty result as a line past the end.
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

bool WriteContentAfter(const std::string& path, long long blanked, std::FILE* out) {
    PieceReader reader(path);
    if (!reader.Opened())
        return false;
    JobPiece piece;
    for (long long number = 1; reader.Next(piece); ++number) {
        // A piece cut at the limit has no line feed of its own, yet gets one when blanked. With
        // blanked = 1 and a first line of 600 characters, the output is an empty line and then the
        // last 101 characters, which so remain piece 2. Zero or less blanks nothing.
        const std::string& text = number <= blanked ? std::string("\n") : piece.text;
        if (std::fwrite(text.data(), 1, text.size(), out) != text.size())
            return false;
    }
    // Output may still sit in the stream's buffer, so a full disk may show only at the flush. The
    // stream stays open for the caller.
    return std::fflush(out) == 0;
}

// Only the line feed goes; a lone CR stays in the text, and a piece cut at the limit comes back
// unchanged.
std::string PieceLineText(const JobPiece& piece) {
    std::string text = piece.text;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::vector<LineToken> LineTokens(const std::string& pieceText) {
    JobLineTokens places;
    int16_t count = LocateJobLineTokens(pieceText.c_str(), &places);
    std::vector<LineToken> tokens;
    for (int16_t i = 0; i < count; ++i)
        tokens.push_back(
            LineToken{places.offsets[i], places.ends[i], places.split + places.offsets[i]});
    return tokens;
}

ChannelArgumentView LineChannelView(CommandKind kind, const std::string& argument,
                                    const ChannelTable* table, const ConnectionList* connections,
                                    bool machineSwitch) {
    static const ConnectionList kNone{};
    char ncName[kNcNameFieldSize];
    int32_t channelNumber;
    // The library reads the argument in upper case.
    return ExplainLineChannel(kind, ToUpperAscii(argument).c_str(), table,
                              connections != nullptr ? *connections : kNone, machineSwitch, ncName,
                              &channelNumber);
}

// The wildcard test comes first and applies to SELECT alone; the other rules come from the verdict
// of ExplainProgramPath. Lengths and limits in the messages are taken from that verdict, so the
// numbers are not repeated here.
std::string ProgramArgumentReason(const std::string& argument, bool isSelect,
                                  const std::string& defaultDirectory) {
    if (isSelect && HoldsWildcard(argument.c_str()))
        return "SELECT takes no wildcard in its program argument";
    ProgramPathVerdict verdict = ExplainProgramPath(argument.c_str(), defaultDirectory.c_str());
    std::string limit = std::to_string(verdict.limit);
    // There is no default case; kNone leaves the switch and reaches the empty text at the end.
    switch (verdict.fault) {
        case ProgramPathFault::kNone:
            break;
        case ProgramPathFault::kArgumentTooLong:
            return "the program argument has " + Characters(verdict.length) + ", more than " +
                   limit;
        case ProgramPathFault::kBareNameHasSeparator:
            return "a bare program name holds a separator; a program with its directory starts "
                   "with one, as in /MPF/PART1.MPF";
        case ProgramPathFault::kBareNameTooLong:
            return "the bare program name has " + Characters(verdict.length) + ", more than " +
                   limit;
        case ProgramPathFault::kNoDefaultDirectory:
            return "a bare program name needs a default directory";
        case ProgramPathFault::kDefaultDirectoryTooLong:
            return "a bare program name takes the default directory, which has more than " + limit +
                   " characters";
        case ProgramPathFault::kNoComponentSeparator:
            return "no separator after the first component '" +
                   argument.substr(verdict.offset, verdict.length) +
                   "' (a program with its directory is written /DIRECTORY/NAME, a bare name has "
                   "no leading separator)";
        case ProgramPathFault::kFirstComponentTooLong:
            return "the first directory component has " + Characters(verdict.length) +
                   ", more than " + limit;
        case ProgramPathFault::kSecondComponentTooLong:
            return "the second directory component has " + Characters(verdict.length) +
                   ", more than " + limit;
    }
    return "";
}

}  // namespace joblist_tool
