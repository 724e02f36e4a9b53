// SPDX-License-Identifier: Apache-2.0
#include "fleet_push.h"

#include <algorithm>

#include "sweep_id.h"

namespace {

// Asking the server which of many sweeps it lacks costs one round trip for the lot.
constexpr size_t kBatch = 256;

// A sweep's id: its record's, or one made from what it measured.
std::string IdOf(const TSweepResult& result) {
  return result.Id.empty() ? StableSweepId(result) : result.Id;
}

}  // namespace

void PushSweeps(TResultsStore& local, TFleetStore& fleet, const std::string& hostName,
                TPushCount& count) {
  std::vector<TSweepLine> stored = local.History();
  std::reverse(stored.begin(), stored.end());
  for (size_t first = 0; first < stored.size(); first += kBatch) {
    std::vector<TSweepResult> batch;
    std::vector<std::string> ids;
    for (size_t k = first; k < std::min(first + kBatch, stored.size()); ++k) {
      try {
        std::optional<TSweepResult> result = local.Load(std::stoll(stored[k].Id));
        if (!result) {
          continue;
        }
        result->Id = IdOf(*result);
        if (!IsSweepId(result->Id)) {
          throw TStoreError("sweep " + stored[k].Id + " has the id '" + result->Id +
                            "', not a UUID");
        }
        ids.push_back(result->Id);
        batch.push_back(std::move(*result));
      } catch (const TStoreError& error) {
        if (count.Unreadable++ == 0) {
          count.Problem = error.what();
        }
      }
    }
    if (ids.empty()) {
      continue;
    }
    const std::vector<std::string> lacking = fleet.Lacking(ids);
    TPushCount batchCount;
    batchCount.AlreadyThere = static_cast<int64_t>(ids.size() - lacking.size());
    for (const TSweepResult& result : batch) {
      if (std::find(lacking.begin(), lacking.end(), result.Id) == lacking.end()) {
        continue;
      }
      // Another machine may have sent the same sweep since the server was asked.
      ++(fleet.Add(result, hostName) ? batchCount.Pushed : batchCount.AlreadyThere);
    }
    count.Pushed += batchCount.Pushed;
    count.AlreadyThere += batchCount.AlreadyThere;
  }
}
