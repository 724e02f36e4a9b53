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
  // Rounded as a loaded sweep's total is (RoundScore of TotalScore), from the copy of it
  // each store keeps by the test as an index for lists; none for a test not complete.
  std::optional<int64_t> Total;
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
  // The adapter's arithmetic peak measured with the sweep, in candidates per second; none
  // when it was not measured or the store does not keep it (a fleet's).
  std::optional<double> PeakCandidatesPerSecond;
};

// The line's schedule from a store's text of it: none of it when it does not read as one.
std::vector<int32_t> LineSchedule(const std::string& text);

// A test's total as the line holds it, from the exact total the store keeps.
std::optional<int64_t> LineTotal(const std::optional<double>& total);
