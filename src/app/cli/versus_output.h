// SPDX-License-Identifier: Apache-2.0
// What taluvic-cli --versus prints besides the two reports: a heading that tells the two
// adapters apart before each report, and the paired comparison of the two sweeps.
#pragma once

#include <span>
#include <string>

#include "block_pairs.h"
#include "standard_output.h"
#include "sweep_result.h"

// "Adapter 2: llvmpipe (LLVM 15.0.6, 256 bits), Mesa 22.3.6, 6d657361-..."
std::string SideHeading(const TAdapterFacts& adapter);

// Prints the comparison of `current` with `baseline` from their pairs, when a run was
// measured on both; returns its exit status (exit 4 when `current` is slower).
int PrintPairedComparison(TStandardOutput& output, const TSweepResult& baseline,
                          const TSweepResult& current, std::span<const TBlockPairs> pairs,
                          double tolerancePercent);
