// SPDX-License-Identifier: Apache-2.0
// The stored sweeps of one configuration that a comparison learns its noise from, and
// that `--compare history` compares with.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "results_view.h"

// How many of the newest stored sweeps of a configuration make its history.
inline constexpr int32_t kHistorySweeps = 10;

// The sweeps a caller has read from one view, by id (none: no sweep has it), kept so that
// the histories of many sweeps, which share most of their sweeps, read each only once.
using TReadSweeps = std::map<std::string, std::optional<TSweepResult>>;

// Of the newest kHistorySweeps sweeps of `sweep`'s configuration, those before sweep
// `before` (the view's order) when given, those of `sweep`'s result schema (only rates of
// one schema compare), newest first; read through `read` when given. Throws TStoreError as
// the view does.
std::vector<TSweepResult> StoredHistory(TResultsView& view, const TSweepResult& sweep,
                                        const std::optional<std::string>& before = {},
                                        TReadSweeps* read = nullptr);
