// The fault seam's countdowns, the crash model and the file observer a test may install.
#include "platform/faults.h"

namespace platform {
namespace {

// Decides for each operation reported to Fails whether it should fail, from one global plan that
// tests arm and Reset clears. A call first triggers a planned action, then meets the crash model
// if it is a stream operation, and last its own kind's countdown.
constexpr int kOperationCount = static_cast<int>(FaultOperation::Count);

// One countdown: 0 when no fault is planned, n when the nth call from now fails.
struct Countdown {
    int remaining;
    bool permanent;

    bool Fails() {
        if (remaining == 0)
            return false;
        if (remaining == 1) {
            if (!permanent)
                remaining = 0;
            return true;
        }
        --remaining;
        return false;
    }
};

struct PlannedAction {
    FaultOperation operation;
    int call;  // the operation's count at which it runs; 0 when none is planned
    faults::Action action;
    void* context;
};

struct FaultPlan {
    Countdown operations[kOperationCount];
    int crashAfter;  // -1: no crash planned
    bool crashed;
    PlannedAction action;
};
constexpr FaultPlan kNoFaults = {{}, -1, false, {FaultOperation::Open, 0, nullptr, nullptr}};
FaultPlan gPlan = kNoFaults;
faults::FileObserver* gObserver = nullptr;

bool IsStreamOperation(FaultOperation operation) {
    return static_cast<int>(operation) < kStreamOperationCount;
}

// Whether Fails must look at the plan: while it does not, it only counts.
void Rearm() {
    bool armed = gPlan.crashAfter >= 0 || gPlan.crashed || gPlan.action.call != 0;
    for (const Countdown& countdown : gPlan.operations)
        armed = armed || countdown.remaining != 0;
    faults::seam::gCounts.armed = armed;
}

}  // namespace

namespace faults {

namespace seam {

Counts gCounts = {};

bool FailsArmed(FaultOperation operation) {
    int& performed = gCounts.performed[static_cast<int>(operation)];
    Countdown& countdown = gPlan.operations[static_cast<int>(operation)];
    PlannedAction& planned = gPlan.action;
    if (planned.call != 0 && planned.operation == operation && planned.call == performed + 1) {
        planned.call = 0;
        planned.action(planned.context);
    }
    ++performed;
    bool fails;
    if (IsStreamOperation(operation)) {
        ++gCounts.streamOperations;
        if (gPlan.crashAfter >= 0 && gCounts.streamOperations > gPlan.crashAfter)
            gPlan.crashed = true;
    }
    if (IsStreamOperation(operation) && gPlan.crashed)
        fails = true;
    else
        fails = countdown.Fails();
    Rearm();
    return fails;
}

}  // namespace seam

void FailNth(FaultOperation operation, int nth, bool permanent) {
    Countdown& countdown = gPlan.operations[static_cast<int>(operation)];
    countdown.remaining = nth;
    countdown.permanent = permanent;
    Rearm();
}

void RunBefore(FaultOperation operation, int nth, Action action, void* context) {
    int performed = seam::gCounts.performed[static_cast<int>(operation)];
    gPlan.action = PlannedAction{operation, performed + nth, action, context};
    Rearm();
}

void Reset() {
    gPlan = kNoFaults;
    seam::gCounts = {};
    if (gObserver != nullptr)
        gObserver->reset();
    gObserver = nullptr;
}

void ObserveFiles(FileObserver* observer) {
    // Only the pointer is kept, so the observer must live until Reset or a replacement.
    gObserver = observer;
}

FileObserver* Observer() {
    return gObserver;
}

int OperationCount(FaultOperation operation) {
    return seam::gCounts.performed[static_cast<int>(operation)];
}

int TotalOperationCount() {
    return seam::gCounts.streamOperations;
}

void CrashAfter(int operations) {
    gPlan.crashAfter = seam::gCounts.streamOperations + operations;
    Rearm();
}

bool Crashed() {
    return gPlan.crashed;
}

}  // namespace faults
}  // namespace platform
