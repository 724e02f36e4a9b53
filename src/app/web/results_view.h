// SPDX-License-Identifier: Apache-2.0
// What the pages read of a store: the only way they reach one, so that any store (this
// machine's SQLite file, a fleet's server) can serve them. Every member throws
// TStoreError when the store cannot be read.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sweep_query.h"
#include "sweep_result.h"

class TResultsView {
 public:
  virtual ~TResultsView() = default;

  virtual int64_t Count(const TSweepFilter& filter) = 0;
  // Newest first, `limit` from `offset`.
  virtual std::vector<TSweepLine> Page(const TSweepFilter& filter, int64_t offset,
                                       int32_t limit) = 0;
  virtual TSweepFacets Facets() = 0;
  virtual std::vector<TStoredTotal> Totals() = 0;
  // None when no sweep has the id.
  virtual std::optional<TSweepResult> Sweep(int64_t id) = 0;
};
