// SPDX-License-Identifier: Apache-2.0
#include "local_view.h"

#include <charconv>

namespace {

// A stored sweep's id: a whole number of decimal digits, nothing else.
std::optional<int64_t> LocalId(const std::string& text) {
  // Also refuses what does not fit 64 bits: "12" gives 12, while "", "12a", "+5", "-5" and
  // "9223372036854775808" give none. Leading zeros pass, so "007" gives 7.
  int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars takes a minus sign and stops quietly at the first character that is no digit, hence
  // the tests of the sign and of the end. An empty text already fails by its error, so front() is
  // not reached for it.
  if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
      text.front() == '-') {
    return std::nullopt;
  }
  return number;
}

std::vector<std::string> Texts(const std::vector<int64_t>& ids) {
  std::vector<std::string> texts;
  texts.reserve(ids.size());
  for (const int64_t id : ids) {
    texts.push_back(std::to_string(id));
  }
  return texts;
}

}  // namespace

// The return type is deduced from both returns, so `read` and `none` must give exactly the same
// type; that is why the callers spell out int64_t{0} or an empty optional of the full type.
template <typename Read, typename None>
auto TLocalView::Reading(Read read, None none) {
  try {
    // FQuery is set last, so when it is set the store is open as well.
    if (!FQuery) {
      FStore.emplace(FPath, FAccess);
      if (FStore->Empty()) {
        // FQuery is still unset here, so the next read opens the path again instead of keeping
        // this answer.
        FStore.reset();
        return none();
      }
      FQuery.emplace(FPath, FStore->ReadMode());
    }
    return read(*FStore, *FQuery);
  } catch (const TStoreError&) {
    // Closed in the reverse order of opening, also when the store opened but the query did not.
    // The bare throw keeps the error's own type for the caller.
    FQuery.reset();
    FStore.reset();
    throw;
  }
}

TLocalView::TLocalView(std::string path, TStoreAccess access)
    : FPath(std::move(path)), FAccess(access) {
  if (access == TStoreAccess::Write) {
    // Neither result is used: the call is made for the opening, whose TStoreError leaves the
    // constructor. With Read, such an error shows only at the first read.
    Reading([](TResultsStore&, TSweepQuery&) { return 0; }, [] { return 0; });
  }
}

int64_t TLocalView::Count(const TSweepFilter& filter) {
  return Reading([&](TResultsStore&, TSweepQuery& query) { return query.Count(filter); },
                 [] { return int64_t{0}; });
}

std::vector<TSweepLine> TLocalView::Page(const TSweepFilter& filter, int64_t offset,
                                         int32_t limit) {
  return Reading(
      [&](TResultsStore&, TSweepQuery& query) { return query.Page(filter, offset, limit); },
      [] { return std::vector<TSweepLine>{}; });
}

TSweepFacets TLocalView::Facets() {
  return Reading([](TResultsStore&, TSweepQuery& query) { return query.Facets(); },
                 [] { return TSweepFacets{}; });
}

std::vector<TLeaderRow> TLocalView::Leaderboard() {
  return Reading([](TResultsStore&, TSweepQuery& query) { return query.Leaderboard(); },
                 [] { return std::vector<TLeaderRow>{}; });
}

std::optional<THostedSweep> TLocalView::Sweep(const std::string& id) {
  const std::optional<int64_t> number = LocalId(id);
  // A text that is no id names no sweep, and is answered without opening the store.
  if (!number) {
    return std::nullopt;
  }
  return Reading(
      [&](TResultsStore& store, TSweepQuery&) -> std::optional<THostedSweep> {
        std::optional<TSweepResult> result = store.Load(*number);
        if (!result) {
          return std::nullopt;
        }
        // Copied out before the result is moved from below; empty when the sweep has no host facts
        // or they name no processor.
        std::string host = result->Host ? result->Host->Processor.value_or("") : "";
        return THostedSweep{std::move(host), std::move(*result)};
      },
      [] { return std::optional<THostedSweep>(); });
}

std::vector<TSweepLine> TLocalView::History() {
  return Reading([](TResultsStore& store, TSweepQuery&) { return store.History(); },
                 [] { return std::vector<TSweepLine>{}; });
}

std::optional<std::string> TLocalView::Find(const std::string& text) {
  const std::optional<int64_t> number = LocalId(text);
  if (!number) {
    return std::nullopt;
  }
  return Reading(
      [&](TResultsStore&, TSweepQuery& query) {
        // The id is written anew from the number, so "007" is found as "7", the form that Latest
        // gives too.
        return query.Has(*number) ? std::optional(std::to_string(*number)) : std::nullopt;
      },
      [] { return std::optional<std::string>(); });
}

std::vector<std::string> TLocalView::Latest(const std::optional<TSweepMatch>& match, int32_t count,
                                            const std::optional<std::string>& before,
                                            const std::optional<std::string>& host) {
  std::optional<int64_t> beforeId;
  if (before) {
    beforeId = LocalId(*before);
    // Without this return a malformed `before` would reach the query as none, just as if the
    // caller had set no bound.
    if (!beforeId) {
      return {};
    }
  }
  return Reading(
      [&](TResultsStore&, TSweepQuery& query) {
        return Texts(query.Latest(match, count, beforeId, host));
      },
      [] { return std::vector<std::string>{}; });
}

TModelSweeps TLocalView::ModelSweeps(const TSweepMatch& match, int32_t schemaVersion,
                                     const std::string& exceptId, int32_t limit) {
  return Reading(
      [&](TResultsStore& store, TSweepQuery& query) {
        TModelSweeps sweeps;
        // An `exceptId` that is no local id is passed as none. The ids are listed first and the
        // sweeps then loaded one by one; an id that loads nothing is passed over, so there may be
        // fewer sweeps than ids.
        for (const int64_t id :
             query.ModelSweepIds(match, schemaVersion, LocalId(exceptId), limit, sweeps.Hosts)) {
          if (std::optional<TSweepResult> sweep = store.Load(id)) {
            sweeps.Sweeps.push_back(std::move(*sweep));
          }
        }
        return sweeps;
      },
      [] { return TModelSweeps{}; });
}
