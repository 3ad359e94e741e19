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
    int performed;

    // With remaining 3, two calls pass and lower it to 1, and the third fails. A single fault then
    // returns to 0; a permanent one stays at 1, so later calls fail too.
    bool Fails() {
        ++performed;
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
    int streamOperations;
    int crashAfter;  // -1: no crash planned
    bool crashed;
    PlannedAction action;
};
// crashAfter starts at -1 because 0 is a real plan: the very first stream operation fails.
constexpr FaultPlan kNoFaults = {{}, 0, -1, false, {FaultOperation::Open, 0, nullptr, nullptr}};
FaultPlan gPlan = kNoFaults;
faults::FileObserver* gObserver = nullptr;

bool IsStreamOperation(FaultOperation operation) {
    return static_cast<int>(operation) < kStreamOperationCount;
}

}  // namespace

namespace faults {

bool Fails(FaultOperation operation) {
    Countdown& countdown = gPlan.operations[static_cast<int>(operation)];
    PlannedAction& planned = gPlan.action;
    // The current call is not counted yet, hence the + 1.
    if (planned.call != 0 && planned.operation == operation &&
        planned.call == countdown.performed + 1) {
        // Disarmed before it runs, so an action that itself performs this operation does not start
        // again.
        planned.call = 0;
        planned.action(planned.context);
    }
    if (IsStreamOperation(operation)) {
        ++gPlan.streamOperations;
        // After 5 operations, CrashAfter(2) sets the limit to 7: the 6th and 7th pass, the 8th
        // crashes.
        if (gPlan.crashAfter >= 0 && gPlan.streamOperations > gPlan.crashAfter)
            gPlan.crashed = true;
        if (gPlan.crashed) {
            // A crashed call is still counted but uses up no step of the countdown.
            ++countdown.performed;
            return true;
        }
    }
    return countdown.Fails();
}

void FailNth(FaultOperation operation, int nth, bool permanent) {
    Countdown& countdown = gPlan.operations[static_cast<int>(operation)];
    countdown.remaining = nth;
    countdown.permanent = permanent;
}

void RunBefore(FaultOperation operation, int nth, Action action, void* context) {
    int performed = gPlan.operations[static_cast<int>(operation)].performed;
    // Stored as an absolute count: with 4 performed, nth 2 runs before the 6th. A new plan
    // replaces the earlier one.
    gPlan.action = PlannedAction{operation, performed + nth, action, context};
}

void Reset() {
    gPlan = kNoFaults;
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
    return gPlan.operations[static_cast<int>(operation)].performed;
}

int TotalOperationCount() {
    return gPlan.streamOperations;
}

void CrashAfter(int operations) {
    gPlan.crashAfter = gPlan.streamOperations + operations;
}

bool Crashed() {
    return gPlan.crashed;
}

}  // namespace faults
}  // namespace platform
