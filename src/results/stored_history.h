// SPDX-License-Identifier: Apache-2.0
// The stored sweeps of one configuration that a comparison learns its noise from, and
// that `--compare history` compares with.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "results_store.h"

// How many of the newest stored sweeps of a configuration make its history.
inline constexpr int32_t kHistorySweeps = 10;

// Of the newest kHistorySweeps sweeps that match, stored before `before` when given, those
// of result schema `schemaVersion` (only rates of one schema compare), newest first.
// Throws TStoreError as the store does.
std::vector<TSweepResult> StoredHistory(TResultsStore& store, const TSweepMatch& match,
                                        int32_t schemaVersion, std::optional<int64_t> before = {});
