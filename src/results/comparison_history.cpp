// SPDX-License-Identifier: Apache-2.0
#include "comparison_history.h"

#include <algorithm>
#include <cmath>

#include "bootstrap.h"
#include "change_point.h"
#include "trust_summary.h"
#include "verdict.h"

namespace {

// Each sweep's level, oldest first: the mean over the runs of the logarithm of its rate
// against the run's median over the sweeps.
std::vector<double> Levels(std::span<const THistorySweep* const> oldestFirst) {
  // The first sweep sets the number of runs; each of the others must have as many rates, in the
  // same order.
  const size_t runs = oldestFirst.empty() ? 0 : oldestFirst.front()->Rates.size();
  std::vector<double> medians(runs);
  std::vector<double> logs;
  for (size_t run = 0; run < runs; ++run) {
    logs.clear();
    for (const THistorySweep* sweep : oldestFirst) {
      logs.push_back(std::log(sweep->Rates[run]));
    }
    // Taking each run against its own median lets fast and slow runs weigh alike. For one run at
    // 100, 100 and 90 fps the levels are 0, 0 and about -0.105.
    medians[run] = Median(logs);
  }
  std::vector<double> levels;
  for (const THistorySweep* sweep : oldestFirst) {
    double sum = 0.0;
    for (size_t run = 0; run < runs; ++run) {
      sum += std::log(sweep->Rates[run]) - medians[run];
    }
    levels.push_back(runs == 0 ? 0.0 : sum / static_cast<double>(runs));
  }
  return levels;
}

}  // namespace

double SweepOtherShare(std::span<const std::optional<double>> otherShares) {
  if (otherShares.empty()) {
    return 0.0;
  }
  double sum = 0.0;
  for (const std::optional<double>& share : otherShares) {
    // An unknown share adds nothing but still counts in the divisor: 0.2 and none give 0.1.
    sum += share.value_or(0.0);
  }
  return sum / static_cast<double>(otherShares.size());
}

THistoryChoice ChooseHistory(std::span<const THistorySweep> sweeps, double pairShare) {
  const double busier = std::max(pairShare + kBusierShare, kBusyShare);
  std::vector<size_t> kept;  // oldest first
  // `sweeps` is newest first, so walking it backwards gives the order Levels needs.
  for (size_t k = sweeps.size(); k-- > 0;) {
    if (sweeps[k].OtherShare < busier) {
      kept.push_back(k);
    }
  }
  std::vector<const THistorySweep*> keptSweeps;
  for (const size_t k : kept) {
    keptSweeps.push_back(&sweeps[k]);
  }
  // An index into `kept`, not into `sweeps`; the entries from it on are the latest level.
  const size_t levelStart = LatestLevelStart(Levels(keptSweeps));
  const size_t level = kept.size() - levelStart;
  THistoryChoice choice;
  // Goes from the newest back to the start of the level, so Chosen is newest first and its last
  // entry the oldest.
  for (size_t k = kept.size(); k-- > levelStart && choice.Chosen.size() < kNoiseHistorySweeps;) {
    choice.Chosen.push_back(kept[k]);
  }
  TLearnedHistory& learned = choice.Learned;
  learned.Sweeps = static_cast<int32_t>(choice.Chosen.size());
  if (!choice.Chosen.empty()) {
    learned.Since = sweeps[choice.Chosen.back()].Start;
  }
  if (levelStart > 0 && level < kNoiseHistorySweeps) {
    learned.Step = sweeps[kept[levelStart]].Start;
    // How many sweeps from before the step would have filled the remaining places: with a limit of
    // 8, a level of 3 and 10 sweeps before it, min(10, 5) = 5.
    learned.BeforeStep = static_cast<int32_t>(std::min(levelStart, kNoiseHistorySweeps - level));
  }
  // Busier sweeps newer than the oldest learned from were passed over to reach it.
  const size_t reach = choice.Chosen.empty() ? sweeps.size() : choice.Chosen.back();
  // Lower indices are newer. With nothing chosen, the whole history is counted.
  for (size_t k = 0; k < reach; ++k) {
    learned.Busier += sweeps[k].OtherShare >= busier ? 1 : 0;
  }
  learned.BusyPair = pairShare >= kBusyShare;
  for (const size_t k : choice.Chosen) {
    learned.BusyKept += sweeps[k].OtherShare >= kBusyShare ? 1 : 0;
  }
  return choice;
}
