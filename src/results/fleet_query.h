// SPDX-License-Identifier: Apache-2.0
// The fleet server's sweeps as the front ends ask for them, over a connection its
// read-only view (fleet_view.h) owns. It never writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "postgres_connection.h"
#include "results_view.h"

// Every member throws TFleetError when the server cannot be read.
class TFleetQuery {
 public:
  explicit TFleetQuery(TPgConnection& connection) : FConnection(connection) {}

  std::vector<TSweepLine> History();  // newest first (by start, else when pushed)
  int64_t Count(const TSweepFilter& filter);
  std::vector<TSweepLine> Page(const TSweepFilter& filter, int64_t offset, int32_t limit);
  TSweepFacets Facets();
  std::vector<TLeaderRow> Leaderboard();
  // None when no sweep has the id, or `id` is no UUID. Throws when what is stored is not
  // a sound result.
  std::optional<THostedSweep> Load(const std::string& id);
  // The id of the one sweep whose id starts with `prefix` (at least 8 digits); none
  // when no sweep or several have such an id.
  std::optional<std::string> Find(const std::string& prefix);
  // As TResultsView::Latest, in the order of History; a host is a machine's name.
  std::vector<std::string> Latest(const std::optional<TSweepMatch>& match, int32_t count,
                                  const std::optional<std::string>& before,
                                  const std::optional<std::string>& host);
  TModelSweeps ModelSweeps(const TSweepMatch& match, int32_t schemaVersion,
                           const std::string& exceptId, int32_t limit);

 private:
  TPgConnection& FConnection;
};

// The record of sweep `id` as the server keeps it. Throws TFleetError when it is not a
// sound result.
TSweepResult FleetRecord(const std::string& id, const std::string& record);
