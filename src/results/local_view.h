// SPDX-License-Identifier: Apache-2.0
// The view of this machine's results store: ids are its integers, hosts its processors.
// The store is opened at the first read, and again after a read that failed or found no
// store yet, so that one made or mended while a front end is open is read.
#pragma once

#include <optional>
#include <string>

#include "results_store.h"
#include "results_view.h"
#include "sweep_query.h"

class TLocalView final : public TResultsView {
 public:
  // With `access` Write the store is opened at once, created when missing and brought up to
  // date, as a server does before it serves; with Read, nothing is created (see
  // TStoreAccess) and a store not made yet reads as one without sweeps.
  explicit TLocalView(std::string path, TStoreAccess access = TStoreAccess::Write);

  bool NamesMachines() const override { return false; }
  int64_t Count(const TSweepFilter& filter) override;
  std::vector<TSweepLine> Page(const TSweepFilter& filter, int64_t offset, int32_t limit) override;
  TSweepFacets Facets() override;
  std::vector<TLeaderRow> Leaderboard() override;
  std::optional<THostedSweep> Sweep(const std::string& id) override;
  std::vector<TSweepLine> History() override;
  std::string SweepName(const std::string& id) const override { return "sweep " + id; }
  std::optional<std::string> Find(const std::string& text) override;
  std::vector<std::string> Latest(const std::optional<TSweepMatch>& match, int32_t count,
                                  const std::optional<std::string>& before = {},
                                  const std::optional<std::string>& host = {}) override;
  TModelSweeps ModelSweeps(const TSweepMatch& match, int32_t schemaVersion,
                           const std::string& exceptId, int32_t limit) override;

 private:
  // `read` of the open store, or `none` when there is no store yet; a failure closes it.
  template <typename Read, typename None>
  auto Reading(Read read, None none);

  std::string FPath;
  TStoreAccess FAccess;
  std::optional<TResultsStore> FStore;  // opened first: it brings the schema up to date
  std::optional<TSweepQuery> FQuery;
};
