// SPDX-License-Identifier: Apache-2.0
// The results store: every stored sweep of this machine in one SQLite file, shared by
// the processes that write it (WAL journal, a busy timeout, one transaction per sweep).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sqlite_database.h"
#include "sweep_result.h"

// What makes two sweeps comparable by `last` and `history`, and what the noise of a
// configuration is learned over: the same adapter, frame size and schedule.
struct TSweepMatch {
  std::string AdapterName;
  std::string AdapterUuid;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  std::vector<int32_t> Schedule;
};

TSweepMatch MatchOf(const TSweepResult& result);

// One line of the history.
struct THistoryEntry {
  int64_t Id = 0;
  std::string Date;  // UTC, "2026-12-15T08:10:00Z": the start, or when it was stored
  std::string Adapter;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  std::vector<int32_t> Schedule;
  std::string Status;
  std::vector<std::optional<int64_t>> Totals;  // rounded, per test; none for a test not complete
};

// Every member throws TStoreError when the store cannot be opened, read or written.
class TResultsStore {
 public:
  // Opens the store at `path`, creating it and its directory when missing, and brings
  // its schema up to date.
  explicit TResultsStore(const std::string& path);

  int64_t Add(const TSweepResult& result);  // the new sweep's id
  // The sweep as it was added; none when no sweep has the id. Throws when what is stored
  // is not a sound result (see result_checks.h).
  std::optional<TSweepResult> Load(int64_t id);
  std::vector<THistoryEntry> History();  // newest first
  // The newest sweep that matches, among those stored before `before` when given.
  std::optional<int64_t> Latest(const TSweepMatch& match, std::optional<int64_t> before = {});
  // The ids of the `count` newest sweeps that match, newest first, among those stored
  // before `before` when given.
  std::vector<int64_t> LatestIds(const TSweepMatch& match, int32_t count,
                                 std::optional<int64_t> before = {});
  std::optional<int64_t> Newest();  // of all

 private:
  TSqliteDatabase FDatabase;
};
