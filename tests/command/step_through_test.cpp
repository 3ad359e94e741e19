// A session driven step by step ends where it is abandoned: between two step calls, with the
// close call that frees its files, and no step after it.
#include "analysis/session_outcome.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kStepLines = 5;

// A session of 20 lines read five a step; every call is kept.
struct FakeSession {
    std::vector<int> calls;
    int16_t counter = 0;
    int16_t openResult = JOB_DONE;

    int16_t operator()(HostFileService*, int16_t callType, int16_t, const char*, char*, const char*,
                       int16_t* line) {
        calls.push_back(callType);
        int16_t result = JOB_DONE;
        if (callType <= JOB_CALL_OPEN_MAX)
            result = openResult;
        else if (callType == JOB_CALL_STEP && (counter += kStepLines) >= 20)
            result = JOB_END;
        else if (callType >= JOB_CALL_CLOSE_MIN)
            result = JOB_CLOSED;
        *line = counter;
        return result;
    }
};

TEST(StepThrough, EndsWhereItIsAbandoned) {
    struct Case {
        int abandonedAtLook;  // 0: never
        int16_t openResult;
        int result;
        long long lines;
        int looks;  // how often `abandoned` was asked
    };
    const Case cases[] = {
        {0, JOB_DONE, JOB_END, 20, 4},
        {1, JOB_DONE, JOB_CLOSED, 0, 1},
        {3, JOB_DONE, JOB_CLOSED, 10, 3},
        // A session that does not open is never asked about.
        {1, JOB_JOBLIST_UNOPENABLE, JOB_JOBLIST_UNOPENABLE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.abandonedAtLook);
        FakeSession session;
        session.openResult = c.openResult;
        int looks = 0;
        joblist_tool::Abandoned abandoned = [&] { return ++looks == c.abandonedAtLook; };
        char directory[8] = "";
        joblist_tool::SessionOutcome outcome =
            joblist_tool::StepThrough([&](auto... arguments) { return session(arguments...); },
                                      nullptr, 1, 0, "a.job", directory, "a", abandoned);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.lines, c.lines);
        EXPECT_EQ(looks, c.looks);
        bool closed = session.calls.back() >= JOB_CALL_CLOSE_MIN;
        EXPECT_EQ(closed, c.result == JOB_CLOSED);
        // Nothing but the close follows the last step.
        int steps = 0;
        for (int call : session.calls)
            steps += call == JOB_CALL_STEP;
        EXPECT_EQ(steps, c.openResult == JOB_DONE ? c.looks - (c.result == JOB_CLOSED) : 0);
    }
}

}  // namespace
