// SPDX-License-Identifier: Apache-2.0
#include "local_view.h"

#include <charconv>

TLocalView::TLocalView(const std::string& path) : FStore(path), FQuery(path) {}

int64_t TLocalView::Count(const TSweepFilter& filter) {
  return FQuery.Count(filter);
}

std::vector<TSweepLine> TLocalView::Page(const TSweepFilter& filter, int64_t offset,
                                         int32_t limit) {
  return FQuery.Page(filter, offset, limit);
}

TSweepFacets TLocalView::Facets() {
  return FQuery.Facets();
}

std::vector<TLeaderRow> TLocalView::Leaderboard() {
  return FQuery.Leaderboard();
}

// An id that is not a whole non-negative number gets the same answer as one the store does not
// hold: none.
std::optional<THostedSweep> TLocalView::Sweep(const std::string& id) {
  int64_t number = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
  // from_chars stops at the first character that is no digit, so "12x" is caught by comparing
  // `end`; a number too large for int64_t sets `error`.
  if (error != std::errc() || end != id.data() + id.size() || id.empty() || id.front() == '-') {
    return std::nullopt;
  }
  std::optional<TSweepResult> result = FStore.Load(number);
  if (!result) {
    return std::nullopt;
  }
  // Taken before `result` is moved from below; a sweep without a host or processor gets an empty
  // name.
  std::string host = result->Host ? result->Host->Processor.value_or("") : "";
  return THostedSweep{std::move(host), std::move(*result)};
}
