// SPDX-License-Identifier: Apache-2.0
#include "fleet_history.h"

#include <chrono>

#include "comparison.h"
#include "comparison_table.h"

namespace {

using namespace std::chrono_literals;

// At most this for connecting and for each statement: the window waits for it.
constexpr std::chrono::milliseconds kFleetStep = 3s;

// Turns an unknown id into the exception type that Reading catches, so it is told with the
// server's URL as other failures are.
TSweepResult LoadSweep(TFleetView& view, const std::string& id) {
  std::optional<THostedSweep> sweep = view.Sweep(id);
  if (!sweep) {
    throw TStoreError("no sweep on the fleet's server has the id " + id);
  }
  return std::move(sweep->Result);
}

}  // namespace

// Connects on first use and keeps the view for later calls. If connecting throws, FView stays
// empty and the next call connects again. The deduced return type needs this body above the
// methods that use it.
template <typename Read>
auto TFleetHistory::Reading(Read read) {
  try {
    if (!FView) {
      FView.emplace(FUrl, kFleetStep);
    }
    return read(*FView);
  } catch (const TStoreError& error) {
    throw TSweepHistoryError("cannot read the fleet server " + FUrl + ": " + error.what());
  }
}

std::vector<TSweepLine> TFleetHistory::List() {
  return Reading([](TFleetView& view) { return view.Page({}, 0, kFleetHistorySweeps); });
}

TSweepResult TFleetHistory::Load(const std::string& id) {
  return Reading([&](TFleetView& view) { return LoadSweep(view, id); });
}

std::vector<std::string> TFleetHistory::Compare(const std::string& baselineId,
                                                const std::string& id) {
  return Reading([&](TFleetView& view) {
    const TSweepResult baseline = LoadSweep(view, baselineId);
    const TSweepResult current = LoadSweep(view, id);
    // Sweeps that cannot be compared give one line of text, not an exception, so the caller shows
    // it in place of the comparison.
    if (const std::string why = Incomparable(baseline, current); !why.empty()) {
      return std::vector<std::string>{"cannot compare: " + why};
    }
    // The :: reaches the free function; the plain name would find this method.
    return ComparisonLines(::Compare(baseline, current, kDefaultTolerancePercent),
                           "sweep " + baselineId.substr(0, 8), "sweep " + id.substr(0, 8));
  });
}
