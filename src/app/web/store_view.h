// SPDX-License-Identifier: Apache-2.0
// The pages' view of this machine's results store.
#pragma once

#include <string>

#include "results_store.h"
#include "results_view.h"

class TStoreView : public TResultsView {
 public:
  // Opens the store at `path` (creating an empty one when missing, as every front end does).
  explicit TStoreView(const std::string& path);

  int64_t Count(const TSweepFilter& filter) override;
  std::vector<TSweepLine> Page(const TSweepFilter& filter, int64_t offset, int32_t limit) override;
  TSweepFacets Facets() override;
  std::vector<TStoredTotal> Totals() override;
  std::optional<TSweepResult> Sweep(int64_t id) override;

 private:
  TResultsStore FStore;  // opened first: it brings the schema up to date
  TSweepQuery FQuery;
};
