// Seams of the native platform side that tests and the command-line host set.
#pragma once

namespace platform {

// Where message boxes go. The default writes "caption: text" to stderr.
using MessageSink = void (*)(const char* caption, const char* text, void* context);
void SetMessageSink(MessageSink sink, void* context);

// Environment variable naming the folder where bare profile names ("tav.ini") are looked up,
// the native counterpart of the Windows directory. Unset or empty: the current directory.
constexpr const char* kProfileDirectoryVariable = "JOBLIST_WINDIR";

// Native form of a Windows path: every backslash becomes a slash.
void ToNativePath(const char* windowsPath, char* nativePath, unsigned long capacity);

// Fault seam of the native COM memory (BSTR, SAFEARRAY descriptors and data): the nth allocation
// from now fails (1 is the next one); "permanent" makes every one from the nth on fail.
namespace com_allocation_faults {
void FailNth(int nth, bool permanent = false);
void Reset();
// Allocations attempted since the last Reset, failed ones included.
int AllocationCount();
// Blocks allocated and not yet freed, to prove that nothing leaks.
int LiveBlockCount();
}  // namespace com_allocation_faults

}  // namespace platform
