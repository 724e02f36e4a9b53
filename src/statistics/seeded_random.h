// SPDX-License-Identifier: Apache-2.0
// A small seeded generator whose sequence is the same on every platform and standard
// library (std::uniform_int_distribution's is not), so that intervals repeat exactly.
#pragma once

#include <cstddef>
#include <cstdint>

class TSeededRandom {
 public:
  explicit TSeededRandom(uint64_t seed) : state_(seed) {}

  // SplitMix64.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // Uniform in [0, count), by the multiply-shift mapping (bias below 2^-60 for our counts).
  size_t Below(size_t count) {
    return static_cast<size_t>((static_cast<unsigned __int128>(Next()) * count) >> 64);
  }

 private:
  uint64_t state_;
};
