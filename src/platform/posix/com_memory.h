// The one allocator of native BSTR, SAFEARRAY and VARIANT memory, so tests can make it fail.
#pragma once

#include <cstddef>

namespace platform {
namespace com_memory {

// Null when the fault seam fails this allocation or memory runs out.
void* Allocate(size_t bytes);
// Zero-filled block; same contract as Allocate.
void* AllocateZeroed(size_t bytes);
void Free(void* block);

}  // namespace com_memory
}  // namespace platform
