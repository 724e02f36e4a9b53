// SPDX-License-Identifier: Apache-2.0
// One stored sweep as a list shows it, the same whether it comes from this machine's
// store or from the fleet's server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TLineTotal {
  std::string Test;
  std::optional<int64_t> Total;  // rounded; none for a test not complete
};

struct TSweepLine {
  std::string Id;    // the store's own: "12" in this machine's store, the sweep's UUID on a fleet
  std::string Date;  // UTC, "2026-12-15T08:10:00Z": the start, or when it was stored or pushed
  // On a fleet, the name of the machine that pushed the sweep; in this machine's store,
  // where results do not name the machine, its processor's model (empty when not recorded).
  std::string Host;
  std::string Adapter;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  std::vector<int32_t> Schedule;  // what can be read of it
  std::string Status;
  std::vector<TLineTotal> Totals;  // per test, in the sweep's order
};

// "1,2,3" as the schedule's rows; a row that is not a number reads as -1.
std::vector<int32_t> ScheduleRows(const std::string& text);

// A sweep's totals from a store's JSON array of [position, test, rounded total or null],
// in any order: both stores aggregate a sweep's tests so, in the query that lists it.
std::vector<TLineTotal> LineTotals(const std::string& json);
