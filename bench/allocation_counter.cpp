// Counts heap allocations of the whole process, the library's included, by wrapping the C
// allocator: operator new of the C++ runtime allocates through malloc, so it is counted too.
#include <stddef.h>

#include <atomic>
#include <cstdint>

#include "bench_support.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
}

namespace {

std::atomic<bool> gCounting{false};
std::atomic<uint64_t> gAllocations{0};

void Count() {
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    Count();
    return __libc_realloc(block, size);
}

}  // extern "C"

namespace bench {

void StartCountingAllocations() {
    gAllocations = 0;
    gCounting = true;
}

uint64_t StopCountingAllocations() {
    gCounting = false;
    return gAllocations;
}

}  // namespace bench
