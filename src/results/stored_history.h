// SPDX-License-Identifier: Apache-2.0
// The stored sweeps of one configuration that a comparison learns its noise from, and
// that `--compare history` compares with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "results_view.h"

// How many of the newest stored sweeps of a configuration make its history.
inline constexpr int32_t kHistorySweeps = 10;

// Of the newest kHistorySweeps sweeps of `sweep`'s configuration, those before sweep
// `before` (the view's order) when given, those of `sweep`'s result schema (only rates of
// one schema compare), newest first. Throws TStoreError as the view does.
std::vector<TSweepResult> StoredHistory(TResultsView& view, const TSweepResult& sweep,
                                        const std::optional<std::string>& before = {});
