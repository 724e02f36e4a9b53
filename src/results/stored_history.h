// SPDX-License-Identifier: Apache-2.0
// The stored sweeps of one configuration that a comparison learns its noise from, and
// those that `--compare history` compares with.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "results_view.h"

// How many of the newest stored sweeps of a configuration `--compare history` takes.
inline constexpr int32_t kHistorySweeps = 10;
// How many of the newest stored sweeps measured alike a noise looks back over, so that a step
// and busy sweeps can be found in them and passed over (comparison_history.h).
inline constexpr int32_t kNoiseWindowSweeps = 30;

// The sweeps a caller has read from one view, by id (none: no sweep has it), kept so that
// the histories of many sweeps, which share most of their sweeps, read each only once.
using TReadSweeps = std::map<std::string, std::optional<TSweepResult>>;

// Of the newest kHistorySweeps sweeps of `sweep`'s configuration, those before sweep
// `before` (the view's order) when given, those whose rates measure `sweep`'s work
// (comparison.h's Incomparable), newest first; read through `read` when given. Throws TStoreError
// as the view does.
std::vector<TSweepResult> StoredHistory(TResultsView& view, const TSweepResult& sweep,
                                        const std::optional<std::string>& before = {},
                                        TReadSweeps* read = nullptr);

// The same of the newest kNoiseWindowSweeps sweeps of `sweep`'s configuration measured alike
// (HistoryMatchOf): those a noise is learned from.
std::vector<TSweepResult> NoiseHistory(TResultsView& view, const TSweepResult& sweep,
                                       const std::optional<std::string>& before = {},
                                       TReadSweeps* read = nullptr);
