// Fuzz target: splitting and classifying one job-list line, as the session reads it into its
// 500-byte buffer (at most 499 characters, any byte but the terminator).
#include <memory>

#include "fuzz_support.h"
#include "joblist/job_line.h"

namespace {

bool HoldsBlank(const char* field) {
    return strpbrk(field, " \t") != nullptr;
}

// A token is a view into the line's own buffer and ends there, within its 499 characters.
void CheckField(const char* field, bool reached, const char* line, const char* end) {
    FUZZ_CHECK(field >= line && field <= end);
    FUZZ_CHECK(fuzzing::IsTerminated(field, static_cast<size_t>(end - field) + 1));
    FUZZ_CHECK(strlen(field) < kTokenFieldSize);
    FUZZ_CHECK(!HoldsBlank(field));
    FUZZ_CHECK(strchr(field, '\n') == nullptr);
    // A field the line did not reach is empty.
    if (!reached)
        FUZZ_CHECK(field[0] == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t length = size < kJobLineBufferSize - 1 ? size : kJobLineBufferSize - 1;
    // Exactly the session's buffer, on the heap, so a read or write past it is reported.
    std::unique_ptr<char[]> line(new char[kJobLineBufferSize]);
    memcpy(line.get(), data, length);
    line[length] = '\0';
    const char* end = line.get() + strlen(line.get());

    std::unique_ptr<JobLine> out(new JobLine);
    out->comment = reinterpret_cast<const char*>(&out);  // must be overwritten
    int16_t tokens = SplitJobLine(line.get(), out.get());

    FUZZ_CHECK(tokens >= 0 && tokens <= 4);
    CheckField(out->commandWord, tokens >= 1, line.get(), end);
    CheckField(out->programArgument, tokens >= 2, line.get(), end);
    CheckField(out->channelArgument, tokens >= 3, line.get(), end);
    CheckField(out->extraArgument, tokens >= 4, line.get(), end);
    for (int i = 1; i <= tokens; ++i) {
        const char* field = i == 1   ? out->commandWord
                            : i == 2 ? out->programArgument
                            : i == 3 ? out->channelArgument
                                     : out->extraArgument;
        FUZZ_CHECK(field[0] != '\0');
    }
    if (out->comment != nullptr) {
        // The comment lies inside the line's own buffer and ends there.
        FUZZ_CHECK(out->comment > line.get() && out->comment <= end);
        FUZZ_CHECK(out->comment[-1] == '\0');
        FUZZ_CHECK(out->comment + strlen(out->comment) <= end);
    }

    int16_t kind = ClassifyCommand(out->commandWord);
    FUZZ_CHECK(kind == kNotACommand || kind == kLoadCommand || kind == kCopyCommand ||
               kind == kSelectCommand);
    if (kind != kNotACommand)
        FUZZ_CHECK(strlen(out->commandWord) == (kind == kSelectCommand ? 6u : 4u));
    return 0;
}
