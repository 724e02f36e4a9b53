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

// The newest kHistorySweeps sweeps that match, newest first, among those stored before
// `before` when given. Throws TStoreError as the store does.
std::vector<TSweepResult> StoredHistory(TResultsStore& store, const TSweepMatch& match,
                                        std::optional<int64_t> before = {});
