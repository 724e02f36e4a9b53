// SPDX-License-Identifier: Apache-2.0
// How steady a sweep's measurement was: the run whose samples lie furthest apart.
#pragma once

#include <optional>
#include <string>

#include "sweep_result.h"

struct TSampleSpread {
  TRunKey Run;
  double Best;   // frames per second
  double Worst;  // frames per second
  double Fraction() const { return (Best - Worst) / Best; }
};

// Among the measured runs, the one with the largest (best - worst) / best; none when no run
// was measured.
std::optional<TSampleSpread> LargestSampleSpread(const TSweepResult& sweep);

// "largest spread between a run's best and worst sample: 3.1% (Test3 Ver.110227B r=2 t=1,
// 120.51 to 116.73fps)", the numbers with '.' whatever the locale; empty when no run was
// measured.
std::string SampleSpreadLine(const TSweepResult& sweep);
