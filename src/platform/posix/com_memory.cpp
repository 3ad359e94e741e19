// Native COM memory: malloc behind a fault seam that counts allocations and live blocks.
#include "platform/posix/com_memory.h"

#include <cstdlib>

#include "platform/posix/posix_seams.h"

namespace platform {
namespace {

struct AllocationPlan {
    int countdown;  // 0: no fault planned; n: the nth allocation from now fails
    bool permanent;
    int performed;
    int liveBlocks;
};
AllocationPlan gPlan;

bool FaultInjected() {
    ++gPlan.performed;
    if (gPlan.countdown == 0)
        return false;
    if (gPlan.countdown == 1) {
        if (!gPlan.permanent)
            gPlan.countdown = 0;
        return true;
    }
    --gPlan.countdown;
    return false;
}

}  // namespace

namespace com_memory {

void* Allocate(size_t bytes) {
    if (FaultInjected())
        return nullptr;
    void* block = malloc(bytes != 0 ? bytes : 1);
    if (block != nullptr)
        ++gPlan.liveBlocks;
    return block;
}

void* AllocateZeroed(size_t bytes) {
    if (FaultInjected())
        return nullptr;
    void* block = calloc(1, bytes != 0 ? bytes : 1);
    if (block != nullptr)
        ++gPlan.liveBlocks;
    return block;
}

void Free(void* block) {
    if (block == nullptr)
        return;
    --gPlan.liveBlocks;
    free(block);
}

}  // namespace com_memory

namespace com_allocation_faults {

void FailNth(int nth, bool permanent) {
    gPlan.countdown = nth;
    gPlan.permanent = permanent;
}

void Reset() {
    int live = gPlan.liveBlocks;
    gPlan = AllocationPlan{};
    gPlan.liveBlocks = live;
}

int AllocationCount() {
    return gPlan.performed;
}

int LiveBlockCount() {
    return gPlan.liveBlocks;
}

}  // namespace com_allocation_faults
}  // namespace platform
