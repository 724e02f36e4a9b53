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

// The server holds no sweeps: none was pushed to it yet, so it has no schema to read.
class TEmptyFleetError : public TStoreError {
 public:
  TEmptyFleetError() : TStoreError("the fleet server holds no sweeps: none was pushed to it yet") {}
};

class TFleetView final : public TResultsView {
 public:
  // Connects at once to `url` (see TPgConnection), each connection and statement waiting
  // at most `step`. Throws TStoreError with why the server cannot be read, a
  // TEmptyFleetError when it holds no sweeps.
  TFleetView(std::string url, std::chrono::milliseconds step);

  bool NamesMachines() const override { return true; }
  int64_t Count(const TSweepFilter& filter) override;
  std::vector<TSweepLine> Page(const TSweepFilter& filter, int64_t offset, int32_t limit) override;
  TSweepFacets Facets() override;
  std::vector<TLeaderRow> Leaderboard() override;
  std::optional<THostedSweep> Sweep(const std::string& id) override;
  std::vector<TSweepLine> History() override;
  std::string SweepName(const std::string& id) const override {
    return "fleet sweep " + id.substr(0, 8);
  }
  std::optional<std::string> Find(const std::string& text) override;
  std::vector<std::string> Latest(const std::optional<TSweepMatch>& match, int32_t count,
                                  const std::optional<std::string>& before = {},
                                  const std::optional<std::string>& host = {}) override;
  TModelSweeps ModelSweeps(const TSweepMatch& match, int32_t schemaVersion,
                           const std::string& exceptId, int32_t limit) override;

 private:
  // `read` of a query on the connection, opened when it is not; a TFleetError closes it
  // and goes on as a TStoreError.
  template <typename Read>
  auto Reading(Read read);

  std::string FUrl;
  std::chrono::milliseconds FStep;
  std::optional<TPgConnection> FConnection;
};
