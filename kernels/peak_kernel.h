// SPDX-License-Identifier: Apache-2.0
// The pixel program that measures a device's arithmetic peak (peak.glsl), as SPIR-V. It
// reads c1.y (the step between candidates), c2.x (H2) and i0.x (the candidates' count), and
// samples nothing; it has no native form, since the CPU device measures its own peak.
#pragma once

#include <cstdint>
#include <span>

std::span<const std::uint32_t> PeakKernelWords();

// Candidates one invocation weighs for each of i0.x: three for each lane of a vec4.
inline constexpr int kPeakKernelCandidates = 12;
