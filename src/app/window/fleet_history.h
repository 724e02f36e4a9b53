// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>

#include "fleet_view.h"
#include "sweep_history.h"

// The History tab's sweeps from the fleet's server at `url`, read only: the newest
// kFleetHistorySweeps. The window waits at most a few seconds for a server that does not
// answer, and is then told why; the next call tries again.
class TFleetHistory final : public TSweepHistory {
 public:
  static constexpr int32_t kFleetHistorySweeps = 1000;

  explicit TFleetHistory(std::string url) : FUrl(std::move(url)) {}

  bool NamesMachines() const override { return true; }
  std::vector<TSweepLine> List() override;
  TSweepResult Load(const std::string& id) override;
  std::vector<std::string> Compare(const std::string& baselineId, const std::string& id) override;

 private:
  // Reads through the view, connected when it is not; a failure is "cannot read the fleet
  // server ...".
  template <typename Read>
  auto Reading(Read read);

  std::string FUrl;
  std::optional<TFleetView> FView;
};
