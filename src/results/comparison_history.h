// SPDX-License-Identifier: Apache-2.0
// Which stored sweeps of a configuration, measured alike, a comparison learns its noise from:
// of the latest level only, where the history stepped (change_point.h), and of sweeps no busier
// than the two compared, as a busy hour's sweeps stray far further than quiet ones and would
// blind the comparisons of the hours after it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// How many of the sweeps a history keeps its noise is learned from, the newest.
inline constexpr size_t kNoiseHistorySweeps = 10;

// A stored sweep as the choice sees it: its rates of the judged runs, in their order.
struct THistorySweep {
  std::vector<double> Rates;
  double OtherShare = 0.0;  // SweepOtherShare of its judged runs
  std::optional<std::chrono::system_clock::time_point> Start;
};

// What a noise was learned from, as its line says it.
struct TLearnedHistory {
  int32_t Sweeps = 0;                                          // stored sweeps it was learned from
  std::optional<std::chrono::system_clock::time_point> Since;  // the oldest of them started
  // The history stepped, and sweeps before the step that would have been learned from were
  // left out: how many, and when the first sweep after the step started.
  int32_t BeforeStep = 0;
  std::optional<std::chrono::system_clock::time_point> Step;
  // Sweeps busier than the compared ones left out (those newer than the oldest learned from,
  // or all when none is), and whether the compared ones were busy themselves.
  int32_t Busier = 0;
  bool BusyPair = false;
  // Busy sweeps learned from, as the compared ones were as busy.
  int32_t BusyKept = 0;
};

// The share of the processor other processes used over a sweep's runs: the mean of the runs'
// shares, a run without the evidence counted as quiet (0 without runs).
double SweepOtherShare(std::span<const std::optional<double>> otherShares);

struct THistoryChoice {
  std::vector<size_t> Chosen;  // of the given sweeps, newest first, at most kNoiseHistorySweeps
  TLearnedHistory Learned;
};

// Of `sweeps` (newest first, each with rates of the same runs), those to learn the noise
// from: those busier than the compared sweeps are left out (a share kBusierShare above the
// busier of them, and at least kBusyShare); of the rest the latest level's newest
// kNoiseHistorySweeps. `pairShare`: the SweepOtherShare of the busier compared sweep.
THistoryChoice ChooseHistory(std::span<const THistorySweep> sweeps, double pairShare);
