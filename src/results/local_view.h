// SPDX-License-Identifier: Apache-2.0
// The view of this machine's results store: ids are its integers, hosts its processors.
#pragma once

#include <string>

#include "results_store.h"
#include "results_view.h"
#include "sweep_query.h"

class TLocalView final : public TResultsView {
 public:
  // Opens the store at `path`, creating an empty one when missing, as every front end does.
  explicit TLocalView(const std::string& path);

  bool NamesMachines() const override { return false; }
  int64_t Count(const TSweepFilter& filter) override;
  std::vector<TSweepLine> Page(const TSweepFilter& filter, int64_t offset, int32_t limit) override;
  TSweepFacets Facets() override;
  std::vector<TLeaderRow> Leaderboard() override;
  std::optional<THostedSweep> Sweep(const std::string& id) override;

 private:
  TResultsStore FStore;  // opened first: it brings the schema up to date
  TSweepQuery FQuery;
};
