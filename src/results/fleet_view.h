// SPDX-License-Identifier: Apache-2.0
// The view of a fleet's server: ids are the sweeps' UUIDs, hosts the names of the
// machines that pushed them. It only reads: every transaction of its connection is
// read-only, and it migrates nothing, so a server of another schema is refused. A
// connection that failed is opened again at the next read: a server that restarts is
// read again once it is back.
#pragma once

#include <optional>
#include <string>

#include "fleet_query.h"
#include "results_view.h"

class TFleetView final : public TResultsView {
 public:
  // Connects at once to `url` (see TPgConnection), each connection and statement waiting
  // at most `step`. Throws TStoreError with why the server cannot be read.
  TFleetView(std::string url, std::chrono::milliseconds step);

  bool NamesMachines() const override { return true; }
  int64_t Count(const TSweepFilter& filter) override;
  std::vector<TSweepLine> Page(const TSweepFilter& filter, int64_t offset, int32_t limit) override;
  TSweepFacets Facets() override;
  std::vector<TLeaderRow> Leaderboard() override;
  std::optional<THostedSweep> Sweep(const std::string& id) override;

 private:
  // `read` of a query on the connection, opened when it is not; a TFleetError closes it
  // and goes on as a TStoreError.
  template <typename Read>
  auto Reading(Read read);

  std::string FUrl;
  std::chrono::milliseconds FStep;
  std::optional<TPgConnection> FConnection;
};
