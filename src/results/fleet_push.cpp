// SPDX-License-Identifier: Apache-2.0
#include "fleet_push.h"

#include <QUuid>
#include <algorithm>
#include <charconv>

#include "text_table.h"
#include "utc_time.h"

namespace {

// Asking the server which of many sweeps it lacks costs one round trip for the lot.
constexpr size_t kBatch = 256;

// The shortest text that reads back as `value`, the same on every machine.
std::string Exact(double value) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

// A sweep's id: its record's, or one made from what it measured.
std::string IdOf(const TSweepResult& result) {
  return result.Id.empty() ? StableSweepId(result) : result.Id;
}

}  // namespace

std::string StableSweepId(const TSweepResult& result) {
  // Any fixed UUID: the namespace of these names.
  static const QUuid kNamespace("6f0c2d8e-5a43-4b1e-9d6a-2b7e51c0a9f4");
  std::string name = result.StartTime ? UtcText(*result.StartTime) : "-";
  name += "\n" + (result.DurationSeconds ? Exact(*result.DurationSeconds) : "-");
  name += "\n" + result.SizeText() + "\n" + ScheduleText(result.Plan.Schedule());
  name += "\n" + result.Adapter.Name + "\n" + result.Adapter.Uuid;
  if (result.Host) {
    const THostFacts& host = *result.Host;
    name += "\n" + host.Processor.value_or("-") + "\n" + host.Os.value_or("-") + "\n" +
            host.Kernel.value_or("-") + "\n" + std::to_string(host.MemoryBytes.value_or(-1));
  }
  for (const TRunResult& run : result.Runs) {
    name += "\n" + std::string(RunStatusName(run.Status));
    for (int32_t s = 0; s < run.SamplesDone; ++s) {
      name += " " + std::to_string(run.Samples[s].Frames) + "/" + Exact(run.Samples[s].Seconds);
    }
  }
  return QUuid::createUuidV5(kNamespace, QByteArray::fromStdString(name))
      .toString(QUuid::WithoutBraces)
      .toStdString();
}

void PushSweeps(TResultsStore& local, TFleetStore& fleet, const std::string& hostName,
                TPushCount& count) {
  std::vector<THistoryEntry> stored = local.History();
  std::reverse(stored.begin(), stored.end());
  for (size_t first = 0; first < stored.size(); first += kBatch) {
    std::vector<TSweepResult> batch;
    std::vector<std::string> ids;
    for (size_t k = first; k < std::min(first + kBatch, stored.size()); ++k) {
      try {
        std::optional<TSweepResult> result = local.Load(stored[k].Id);
        if (!result) {
          continue;
        }
        result->Id = IdOf(*result);
        if (!IsSweepId(result->Id)) {
          throw TStoreError("sweep " + std::to_string(stored[k].Id) + " has the id '" + result->Id +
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
    const std::vector<std::string> lacking = fleet.Lacking(ids);
    count.AlreadyThere += static_cast<int64_t>(ids.size() - lacking.size());
    for (const TSweepResult& result : batch) {
      if (std::find(lacking.begin(), lacking.end(), result.Id) == lacking.end()) {
        continue;
      }
      // Another machine may have sent the same sweep since the server was asked.
      ++(fleet.Add(result, hostName) ? count.Pushed : count.AlreadyThere);
    }
  }
}
