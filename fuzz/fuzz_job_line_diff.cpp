// Differential fuzz target: the library's job-line split and parse against the previous
// implementation kept in tests/reference. Both run on copies of the same 500-byte buffer; the
// results, the kind, where every token and the comment point, and every byte of the buffer after
// the split must be the same.
// Input: one flag byte (bit 0: ParseJobLine instead of SplitJobLine; bit 1: the bytes past the
// terminator are 0xFF instead of 0x00), then the line (at most 499 bytes, any byte; a NUL ends the
// text early just as it would in the session's buffer).
#include <memory>

#include "../tests/reference/reference_job_line.h"
#include "fuzz_support.h"
#include "joblist/job_line.h"

namespace {

// The offset of a view into the buffer; -1 for a null comment.
ptrdiff_t OffsetIn(const char* view, const char* buffer) {
    return view == nullptr ? -1 : view - buffer;
}

void CheckSame(const JobLine& got, const char* gotBuffer, const JobLine& want,
               const char* wantBuffer) {
    FUZZ_CHECK(OffsetIn(got.commandWord, gotBuffer) == OffsetIn(want.commandWord, wantBuffer));
    FUZZ_CHECK(OffsetIn(got.programArgument, gotBuffer) ==
               OffsetIn(want.programArgument, wantBuffer));
    FUZZ_CHECK(OffsetIn(got.channelArgument, gotBuffer) ==
               OffsetIn(want.channelArgument, wantBuffer));
    FUZZ_CHECK(OffsetIn(got.extraArgument, gotBuffer) == OffsetIn(want.extraArgument, wantBuffer));
    FUZZ_CHECK(OffsetIn(got.comment, gotBuffer) == OffsetIn(want.comment, wantBuffer));
    FUZZ_CHECK(memcmp(gotBuffer, wantBuffer, kJobLineBufferSize) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    uint8_t flags = data[0];
    ++data;
    --size;
    size_t length = size < kJobLineBufferSize - 1 ? size : kJobLineBufferSize - 1;
    // Exactly the session's buffer, on the heap, so a read or write past it is reported.
    std::unique_ptr<char[]> got(new char[kJobLineBufferSize]);
    std::unique_ptr<char[]> want(new char[kJobLineBufferSize]);
    memset(got.get(), (flags & 2) != 0 ? 0xFF : 0, kJobLineBufferSize);
    memcpy(got.get(), data, length);
    got[length] = '\0';
    memcpy(want.get(), got.get(), kJobLineBufferSize);

    // The command word classified on the raw text as well, terminated or not within seven bytes.
    FUZZ_CHECK(ClassifyCommand(got.get()) == reference::ClassifyCommand(want.get()));

    JobLine gotLine;
    JobLine wantLine;
    if ((flags & 1) != 0) {
        CommandKind gotKind = kNoCommand;
        CommandKind wantKind = kNoCommand;
        int16_t gotResult = ParseJobLine(got.get(), &gotLine, &gotKind);
        int16_t wantResult = reference::ParseJobLine(want.get(), &wantLine, &wantKind);
        FUZZ_CHECK(gotResult == wantResult);
        FUZZ_CHECK(gotKind == wantKind);
    } else {
        FUZZ_CHECK(SplitJobLine(got.get(), &gotLine) ==
                   reference::SplitJobLine(want.get(), &wantLine));
    }
    CheckSame(gotLine, got.get(), wantLine, want.get());
    return 0;
}
