// SPDX-License-Identifier: Apache-2.0
// The processor's ceiling for the CPU device's arithmetic, for every SIMD target Highway
// knows, run on the best one the processor has.
#pragma once

#include <cstdint>

namespace cpu_simd {

// The candidate arithmetic of FilterSpan held in registers, `iterations` candidates per
// lane: the processor's ceiling. Returns a value that depends on every candidate.
float CeilingLoop(std::int64_t iterations);

}  // namespace cpu_simd
