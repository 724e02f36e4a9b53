// SPDX-License-Identifier: Apache-2.0
// This machine's stored sweeps as a browser asks for them (results_view.h). A connection
// of its own that never writes: the store is opened, created and migrated by
// TResultsStore, and read here beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results_view.h"
#include "sqlite_database.h"

// A list's columns of sweep s with its adapter a and host h, for SweepLines; the caller
// adds what it selects by and the order.
inline constexpr const char* kSweepLineSelect =
    "SELECT s.id, coalesce(s.start_time, s.stored_at), coalesce(h.processor, ''), a.name, "
    "s.frame_width, s.frame_height, s.schedule, s.status, (SELECT json_group_array("
    "json_array(t.position, t.name, t.total_rounded)) FROM test t WHERE t.sweep_id = s.id) "
    "FROM sweep s JOIN adapter a ON a.id = s.adapter_id LEFT JOIN host h ON h.id = s.host_id";

// The order of a list, newest first: that of the index sweep_by_start.
inline constexpr const char* kSweepsNewestFirst =
    " ORDER BY coalesce(s.start_time, s.stored_at) DESC, s.id DESC";

// The lines of the rows `sweeps` (a statement of kSweepLineSelect) steps through.
std::vector<TSweepLine> SweepLines(TStatement& sweeps);

// Every member throws TStoreError when the store cannot be read.
class TSweepQuery {
 public:
  explicit TSweepQuery(const std::string& path);

  int64_t Count(const TSweepFilter& filter);
  // Newest first (by start time, else when stored), `limit` from `offset`.
  std::vector<TSweepLine> Page(const TSweepFilter& filter, int64_t offset, int32_t limit);
  TSweepFacets Facets();
  std::vector<TLeaderRow> Leaderboard();

 private:
  TSqliteDatabase FDatabase;
};
