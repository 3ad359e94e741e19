// Native COM memory: malloc behind the fault seam, with a count of live blocks.
#include "platform/posix/com_memory.h"

#include <cstdlib>

#include "platform/faults.h"

namespace platform {
namespace {

int gLiveBlocks = 0;

bool FaultInjected() {
    return faults::Fails(FaultOperation::ComAllocation);
}

}  // namespace

namespace com_memory {

void* Allocate(size_t bytes) {
    if (FaultInjected())
        return nullptr;
    void* block = malloc(bytes != 0 ? bytes : 1);
    if (block != nullptr)
        ++gLiveBlocks;
    return block;
}

void* AllocateZeroed(size_t bytes) {
    if (FaultInjected())
        return nullptr;
    void* block = calloc(1, bytes != 0 ? bytes : 1);
    if (block != nullptr)
        ++gLiveBlocks;
    return block;
}

void Free(void* block) {
    if (block == nullptr)
        return;
    --gLiveBlocks;
    free(block);
}

}  // namespace com_memory

int faults::LiveBlockCount() {
    return gLiveBlocks;
}

}  // namespace platform
