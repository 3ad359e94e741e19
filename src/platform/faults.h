// The one fault seam: a countdown per kind of operation that tests arm to make the nth call fail,
// shared by the stream layer, the native COM memory and the making of the NC variable client.
#pragma once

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

// Counts the operation and tells whether it is to fail. Called by the code under the seam.
bool Fails(FaultOperation operation);

// The nth call of an operation from now on fails (1 is the next one). "Permanent" makes every call
// from the nth on fail.
void FailNth(FaultOperation operation, int nth, bool permanent = false);
// Right before the nth call of an operation from now on, the action runs: a test changes the
// world at that moment (another program writing a file the call is reading, say).
using Action = void (*)(void* context);
void RunBefore(FaultOperation operation, int nth, Action action, void* context);
// No fault planned, every count back to zero, no crash, no action, no power-loss model.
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

// A power loss. From RecordForPowerLoss on, the seam keeps for every file the stream layer opens
// or removes its durable state: its content as at its first touch or its last Sync, and whether
// it exists as at its first touch or the last sync of its folder. PowerLoss puts every such file
// back to that state: unsynced writes and truncations are undone, a file created since the last
// sync of its folder vanishes, a file removed since then comes back (the same file, kept under
// another name in its folder until then, so its identity survives as on a real disk). Folders are
// told apart by their spelling in the paths. The model needs each path to be removed at most
// once while recording; PowerLossModelled is false when that was not so.
void RecordForPowerLoss();
void PowerLoss();
bool PowerLossModelled();

// What is still held, to prove that nothing leaks: streams open, and (native build) COM memory
// blocks allocated and not yet freed.
int OpenStreamCount();
int LiveBlockCount();

}  // namespace faults
}  // namespace platform
