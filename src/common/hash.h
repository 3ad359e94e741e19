// The one hash of names and requests: FNV-1a, over bytes or UTF-16 units, as they are or with
// the ASCII letters folded so that names equal without regard to case hash alike.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text.h"

namespace text {

constexpr uint32_t kHashBasis = 2166136261u;
constexpr uint32_t kHashPrime = 16777619u;

inline uint32_t HashStep(uint32_t hash, uint32_t unit) {
    return (hash ^ unit) * kHashPrime;
}

template <typename Unit>
uint32_t HashUnits(const Unit* units, size_t length) {
    uint32_t hash = kHashBasis;
    for (size_t i = 0; i < length; ++i)
        hash = HashStep(hash, static_cast<uint32_t>(units[i]));
    return hash;
}

template <typename Unit>
uint32_t HashFoldedUnits(const Unit* units, size_t length) {
    uint32_t hash = kHashBasis;
    for (size_t i = 0; i < length; ++i)
        hash = HashStep(hash, static_cast<uint32_t>(ToUpperAscii(units[i])));
    return hash;
}

}  // namespace text
