// SPDX-License-Identifier: Apache-2.0
#include "fleet_view.h"

#include "fleet_schema.h"

namespace {

// Why a server of `version` cannot be read by this program; empty when it can.
std::string SchemaProblem(int version) {
  // Only an equal version is read; any other is refused with advice on which side to change.
  // Version 0 does not come here, as Reading answers it first with a TEmptyFleetError.
  if (version == kFleetSchemaVersion) {
    return "";
  }
  const std::string versions = "the fleet server has schema version " + std::to_string(version) +
                               " and this program " + std::to_string(kFleetSchemaVersion);
  // With kFleetSchemaVersion at 5, say, a server at 6 asks for a newer program and one at 4 for a
  // push.
  return versions + (version > kFleetSchemaVersion
                         ? "; use a newer taluvic"
                         : "; a push from this taluvic by the database's owner brings the "
                           "server up to date");
}

}  // namespace

// The return type is deduced, so this body has to stand before the members that call it.
template <typename Read>
auto TFleetView::Reading(Read read) {
  try {
    // The session setting and the schema check are made once for a connection; later reads on it
    // go straight to the query.
    if (!FConnection) {
      FConnection.emplace(FUrl, TPgLimits{FStep});
      FConnection->Execute("SET default_transaction_read_only = on");
      const int version = FleetSchemaVersion(*FConnection);
      if (version == 0) {
        // Closed before the throw, so that the next read connects and asks the version again, and
        // sees a first push made meanwhile.
        FConnection.reset();
        throw TEmptyFleetError();
      }
      if (const std::string problem = SchemaProblem(version); !problem.empty()) {
        // Caught below, where the connection is closed and the text goes on as a TStoreError.
        throw TFleetError(problem);
      }
    }
    TFleetQuery query(*FConnection);
    return read(query);
  } catch (const TFleetError& error) {
    // A failed statement closes the connection too, even one that still works, so the next read
    // starts with a new session.
    FConnection.reset();
    throw TStoreError(error.what());
  }
}

TFleetView::TFleetView(std::string url, std::chrono::milliseconds step)
    : FUrl(std::move(url)), FStep(step) {
  // The read itself asks nothing: it is there for the connecting and the schema check before it,
  // whose errors leave the constructor.
  Reading([](TFleetQuery&) { return 0; });
}

int64_t TFleetView::Count(const TSweepFilter& filter) {
  return Reading([&](TFleetQuery& query) { return query.Count(filter); });
}

std::vector<TSweepLine> TFleetView::Page(const TSweepFilter& filter, int64_t offset,
                                         int32_t limit) {
  return Reading([&](TFleetQuery& query) { return query.Page(filter, offset, limit); });
}

TSweepFacets TFleetView::Facets() {
  return Reading([](TFleetQuery& query) { return query.Facets(); });
}

std::vector<TLeaderRow> TFleetView::Leaderboard() {
  return Reading([](TFleetQuery& query) { return query.Leaderboard(); });
}

std::optional<THostedSweep> TFleetView::Sweep(const std::string& id) {
  return Reading([&](TFleetQuery& query) { return query.Load(id); });
}

std::vector<TSweepLine> TFleetView::History() {
  return Reading([](TFleetQuery& query) { return query.History(); });
}

std::optional<std::string> TFleetView::Find(const std::string& text) {
  return Reading([&](TFleetQuery& query) { return query.Find(text); });
}

std::vector<std::string> TFleetView::Latest(const std::optional<TSweepMatch>& match, int32_t count,
                                            const std::optional<std::string>& before,
                                            const std::optional<std::string>& host) {
  return Reading([&](TFleetQuery& query) { return query.Latest(match, count, before, host); });
}

TModelSweeps TFleetView::ModelSweeps(const TSweepMatch& match, int32_t schemaVersion,
                                     const std::string& exceptId, int32_t limit) {
  return Reading(
      [&](TFleetQuery& query) { return query.ModelSweeps(match, schemaVersion, exceptId, limit); });
}
