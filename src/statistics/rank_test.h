// SPDX-License-Identifier: Apache-2.0
// The Mann-Whitney rank test of two sides' samples: is one side's rate stochastically
// lower than the other's? It assumes nothing of the rates' distribution, but it sees only
// what the samples saw: samples taken within seconds cannot show a drift of the machine
// over minutes. With four samples a side it can resolve no more than an order: its
// smallest one-sided p is 1/70 (0.014), reached only when every current sample lies below
// every baseline sample, and 0.029 with one pair out of order; with two a side it never
// goes below 1/6.
#pragma once

#include <span>

struct TRankTest {
  double U = 0.0;        // pairs (current, baseline) with the current sample higher; ties count 1/2
  double PLower = 1.0;   // one-sided p of "the current side is lower"
  double PHigher = 1.0;  // one-sided p of "the current side is higher"
  bool Exact = false;    // from the exact distribution, not the normal approximation
  double SmallestP = 1.0;  // the smallest one-sided p these sample counts can give
};

// Exact when no two samples are equal and each side holds at most 30 samples; otherwise the
// normal approximation with a continuity correction and the variance corrected for ties.
// Both sides must hold at least one sample.
TRankTest MannWhitney(std::span<const double> baseline, std::span<const double> current);
