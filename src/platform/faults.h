// The one fault seam: a countdown per kind of operation that tests arm to make the nth call fail,
// shared by the stream layer, the native COM memory and the making of the NC variable client.
#pragma once

#include <cstdio>

namespace platform {

// Operations that the fault seam can make fail.
enum class FaultOperation {
    // The stream layer's.
    Open,
    Read,
    Write,
    Flush,
    Length,
    Seek,
    Truncate,
    Close,
    Remove,
    Sync,   // a stream's file, or a folder, to stable storage
    Query,  // the kind and identity of a file
    Rename,
    // Memory: a native BSTR, SAFEARRAY descriptor or data block; the NC variable client that
    // start-up makes.
    ComAllocation,
    ClientAllocation,
    Count
};
// The stream layer's operations come first.
constexpr int kStreamOperationCount = static_cast<int>(FaultOperation::ComAllocation);

namespace faults {

// The seam's counts, which Fails keeps inline; changed only through the functions below.
namespace seam {
struct Counts {
    int performed[static_cast<int>(FaultOperation::Count)];
    int streamOperations;
    bool armed;  // a fault, a crash or an action is planned, or the process died
};
extern Counts gCounts;
bool FailsArmed(FaultOperation operation);
}  // namespace seam

// Counts the operation and tells whether it is to fail. Called by the code under the seam; with
// nothing planned, as always in the shipped library, it only counts, without a call.
inline bool Fails(FaultOperation operation) {
    if (seam::gCounts.armed)
        return seam::FailsArmed(operation);
    ++seam::gCounts.performed[static_cast<int>(operation)];
    if (static_cast<int>(operation) < kStreamOperationCount)
        ++seam::gCounts.streamOperations;
    return false;
}

// The nth call of an operation from now on fails (1 is the next one). "Permanent" makes every call
// from the nth on fail.
void FailNth(FaultOperation operation, int nth, bool permanent = false);
// Right before the nth call of an operation from now on, the action runs: a test changes the
// world at that moment (another program writing a file the call is reading, say).
using Action = void (*)(void* context);
void RunBefore(FaultOperation operation, int nth, Action action, void* context);
// No fault planned, every count back to zero, no crash, no action, no file observer.
void Reset();
// Calls of this kind since the last Reset, failed ones included.
int OperationCount(FaultOperation operation);
// Stream operations of every kind since the last Reset.
int TotalOperationCount();

// A process that dies: the first `operations` stream operations from now on happen, every later
// one fails and has no effect. A stream closed after the death is abandoned: what it still
// buffered is dropped, as a killed process loses it, and nothing else reaches its file.
void CrashAfter(int operations);
bool Crashed();

// What the stream layer tells of its files to an observer that models them (the tests'
// power-loss model, tests/common/power_loss.h). None is installed in the shipped library.
struct FileObserver {
    void (*opening)(const char* path);  // before an open, which may create or empty the file
    void (*opened)(const char* path, std::FILE* file);
    void (*synced)(std::FILE* file);
    void (*folderSynced)(const char* path);  // a sync of the folder that holds path
    void (*closed)(std::FILE* file);
    void (*renewed)(std::FILE* from, std::FILE* to);  // Stream::Renew; to is null when it failed
    bool (*remove)(const char* path);                 // removes the file in the observer's way
    void (*renamed)(const char* from, const char* to);
    void (*reset)();  // called by Reset, which then installs none
};
void ObserveFiles(FileObserver* observer);
FileObserver* Observer();

// What is still held, to prove that nothing leaks: streams open, and (native build) COM memory
// blocks allocated and not yet freed.
int OpenStreamCount();
int LiveBlockCount();

}  // namespace faults
}  // namespace platform
