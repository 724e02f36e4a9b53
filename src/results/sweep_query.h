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
#include "sweep_match.h"

// A list's columns of sweep s with its adapter a and host h, for SweepLines; the caller
// adds what it selects by and the order.
inline constexpr const char* kSweepLineSelect =
    "SELECT s.id, coalesce(s.start_time, s.stored_at), coalesce(h.processor, ''), a.name, "
    "s.frame_width, s.frame_height, s.schedule, s.status, "
    "(SELECT candidates_per_second FROM sweep_limits WHERE sweep_id = s.id) "
    "FROM sweep s JOIN adapter a ON a.id = s.adapter_id LEFT JOIN host h ON h.id = s.host_id";

// The order of a list, newest first: that of the index sweep_by_start.
inline constexpr const char* kSweepsNewestFirst =
    " ORDER BY coalesce(s.start_time, s.stored_at) DESC, s.id DESC";

// The lines of the rows `sweeps` (a statement of kSweepLineSelect on `database`) steps
// through, each with its tests' totals.
std::vector<TSweepLine> SweepLines(TSqliteDatabase& database, TStatement& sweeps);

// Every member throws TStoreError when the store cannot be read.
class TSweepQuery {
 public:
  // `mode`: as the store chose to read the file (TResultsStore::ReadMode).
  explicit TSweepQuery(const std::string& path, TOpenMode mode = TOpenMode::ReadOnly);

  int64_t Count(const TSweepFilter& filter);
  // Newest first (by start time, else when stored), `limit` from `offset`.
  std::vector<TSweepLine> Page(const TSweepFilter& filter, int64_t offset, int32_t limit);
  TSweepFacets Facets();
  std::vector<TLeaderRow> Leaderboard();
  bool Has(int64_t id);
  // As TResultsView::Latest, in the order of the ids; a host is a processor's model.
  std::vector<int64_t> Latest(const std::optional<TSweepMatch>& match, int32_t count,
                              std::optional<int64_t> before,
                              const std::optional<std::string>& host);
  // The ids of TResultsView::ModelSweeps, newest stored first, and how many processors
  // measured them.
  std::vector<int64_t> ModelSweepIds(const TSweepMatch& match, int32_t schemaVersion,
                                     std::optional<int64_t> exceptId, int32_t limit,
                                     int64_t& hosts);

 private:
  TSqliteDatabase FDatabase;
};
