// SPDX-License-Identifier: Apache-2.0
// The stored sweeps as a browser asks for them: a filtered list a page at a time, the
// values each filter can take, and every complete test's total to rank adapters by. A
// connection of its own that never writes: the store is opened, created and migrated by
// TResultsStore, and read here beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sqlite_database.h"

// A sweep's host is its processor's model name: results do not name the machine.
struct TSweepFilter {
  std::optional<std::string> Host = std::nullopt;
  std::optional<std::string> Adapter = std::nullopt;
  std::optional<int32_t> FrameWidth = std::nullopt;  // both or neither
  std::optional<int32_t> FrameHeight = std::nullopt;
  std::optional<std::string> Status = std::nullopt;
};

struct TLineTotal {
  std::string Test;
  std::optional<int64_t> Total;  // rounded; none for a test not complete
};

// One sweep of a list.
struct TSweepLine {
  int64_t Id = 0;
  std::string Date;  // UTC: the start, or when it was stored
  std::string Host;  // empty when the result lacks it
  std::string Adapter;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  std::string Status;
  std::vector<TLineTotal> Totals;  // per test, in the sweep's order
};

// What the filters can take, each sorted.
struct TSweepFacets {
  std::vector<std::string> Hosts;
  std::vector<std::string> Adapters;
  std::vector<std::string> Sizes;  // "720x480"
  std::vector<std::string> Statuses;
};

// The total of one complete test of a complete sweep of this program's result version.
struct TStoredTotal {
  std::string Adapter;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  std::string Test;
  std::string Host;
  double Total = 0.0;
};

// Every member throws TStoreError when the store cannot be read.
class TSweepQuery {
 public:
  explicit TSweepQuery(const std::string& path);

  int64_t Count(const TSweepFilter& filter);
  // Newest first (by start time, else when stored), `limit` from `offset`.
  std::vector<TSweepLine> Page(const TSweepFilter& filter, int64_t offset, int32_t limit);
  TSweepFacets Facets();
  std::vector<TStoredTotal> Totals();

 private:
  TSqliteDatabase FDatabase;
};
