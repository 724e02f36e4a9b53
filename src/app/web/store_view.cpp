// SPDX-License-Identifier: Apache-2.0
#include "store_view.h"

// Answers the pages' reads from one local results file through two objects on the same path: the
// store loads a whole sweep by its id, the query serves counts, lists, facets and totals.
TStoreView::TStoreView(const std::string& path) : FStore(path), FQuery(path) {}

int64_t TStoreView::Count(const TSweepFilter& filter) {
  return FQuery.Count(filter);
}

std::vector<TSweepLine> TStoreView::Page(const TSweepFilter& filter, int64_t offset,
                                         int32_t limit) {
  return FQuery.Page(filter, offset, limit);
}

TSweepFacets TStoreView::Facets() {
  return FQuery.Facets();
}

std::vector<TStoredTotal> TStoreView::Totals() {
  return FQuery.Totals();
}

std::optional<TSweepResult> TStoreView::Sweep(int64_t id) {
  return FStore.Load(id);
}
