// SPDX-License-Identifier: Apache-2.0
#include "fleet_commands.h"

#include <cstdio>

#include "comparison.h"
#include "conninfo_check.h"
#include "exit_status.h"
#include "fleet_config.h"
#include "fleet_push.h"
#include "history_table.h"
#include "printable_text.h"
#include "results_commands.h"
#include "results_path.h"
#include "text_table.h"

namespace {

using namespace std::chrono_literals;

// A command waits up to 10 s for a connection or a statement, and up to a minute for a
// server that has too many connections to take one more; the push after a sweep gives up
// after 5 s in all, so a server that is down, hangs or is full barely delays the end.
constexpr TPgLimits kCommandLimits{10s, TDeadline::max(), 60s};
constexpr std::chrono::milliseconds kAfterSweepStep = 3s;
constexpr std::chrono::milliseconds kAfterSweepTotal = 5s;

// How many of the fleet's newest sweeps of a configuration its median is taken over.
constexpr int32_t kMedianSweeps = 100;

struct TFleetSettings {
  std::string Url;
  std::string Host;
  std::string Error;  // one line: no URL, a bad one, or a bad fleet.conf
};

TFleetSettings Settings(const std::string& givenUrl) {
  const std::string path = FleetConfigPath();
  TFleetConfigRead read = ReadFleetConfig(path);
  if (!read.Config) {
    return {"", "", read.Error};
  }
  TFleetSettings settings{givenUrl.empty() ? read.Config->Url : givenUrl, read.Config->Host, ""};
  if (settings.Url.empty()) {
    settings.Error = "no fleet server: give its URL or set url in '" + path + "'";
  } else {
    settings.Error = ConninfoProblem(settings.Url);
  }
  return settings;
}

std::string Counted(int64_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string Sweeps(int64_t count) {
  return Counted(count, "sweep");
}

// "of Radeon RX 7600 at 720x480 with the tests 1,2,3": what `match` asks for, in words.
std::string MatchWords(const TSweepMatch& match) {
  return "of " + Printable(match.AdapterName) + " at " + std::to_string(match.FrameWidth) + "x" +
         std::to_string(match.FrameHeight) + " with the tests " + ScheduleText(match.Schedule);
}

// Per run the median of the fleet's sweeps like `compared`, as `history` takes it of the
// stored ones: the rate, with its samples, of the sweep whose rate of the run is the median.
TFleetResult FleetMedian(TFleetStore& fleet, const TSweepResult& compared) {
  const TSweepMatch match = MatchOf(compared);
  const TFleetSweeps found =
      fleet.ModelSweeps(match, compared.SchemaVersion, compared.Id, kMedianSweeps);
  for (const std::string& skipped : found.Skipped) {
    std::fprintf(stderr, "taluvic-cli: warning: --compare median: skipped: %s\n",
                 Printable(skipped).c_str());
  }
  if (found.Sweeps.empty()) {
    return {std::nullopt, "",
            "no other sweep on the fleet's server " + MatchWords(match) + " to take the median of"};
  }
  std::fprintf(stderr,
               "taluvic-cli: --compare median: per run the median of %s from %s on the fleet's "
               "server\n",
               Sweeps(static_cast<int64_t>(found.Sweeps.size())).c_str(),
               Counted(found.Hosts, "host").c_str());
  return {MedianSweep(found.Sweeps), "fleet median", ""};
}

// Warns once about the stored sweeps that are not sound: they stay, never sent.
void WarnUnreadable(const TPushCount& count) {
  if (count.Unreadable > 0) {
    std::fprintf(stderr, "taluvic-cli: warning: %s of the store not pushed: %s\n",
                 Sweeps(count.Unreadable).c_str(), count.Problem.c_str());
  }
}

int Push(const TCliOptions& options, TStandardOutput& output) {
  const TFleetSettings settings = Settings(options.FleetUrl);
  if (!settings.Error.empty()) {
    std::fprintf(stderr, "taluvic-cli: --push: %s\n", settings.Error.c_str());
    return kExitBadInput;
  }
  TPushCount count;
  std::string error;
  try {
    TResultsStore local(StorePath(options), TStoreAccess::Read);
    TFleetStore fleet(settings.Url, kCommandLimits);
    PushSweeps(local, fleet, settings.Host, count);
  } catch (const TStoreError& e) {
    error = std::string("cannot read the results store: ") + e.what();
  } catch (const TFleetError& e) {
    error =
        settings.Url + ": " + Printable(e.what()) + "; what was not sent goes with the next push";
  }
  output.Write("pushed " + Sweeps(count.Pushed) + " to " + settings.Url + ", " +
               std::to_string(count.AlreadyThere) + " already there\n");
  WarnUnreadable(count);
  if (!error.empty()) {
    std::fprintf(stderr, "taluvic-cli: --push: %s\n", error.c_str());
    return kExitFailed;
  }
  // A sweep left behind is not on the server: the push is not done.
  return count.Unreadable > 0 ? kExitFailed : OutputStatus(output);
}

int FleetHistory(const TCliOptions& options, TStandardOutput& output) {
  const TFleetSettings settings = Settings(options.FleetUrl);
  if (!settings.Error.empty()) {
    std::fprintf(stderr, "taluvic-cli: --fleet: %s\n", settings.Error.c_str());
    return kExitBadInput;
  }
  try {
    TFleetStore fleet(settings.Url, kCommandLimits);
    std::vector<TSweepLine> history = fleet.History();
    if (!options.Host.empty()) {
      std::erase_if(history, [&](const TSweepLine& line) { return line.Host != options.Host; });
    }
    for (const std::string& line : FleetHistoryLines(history)) {
      if (!output.Write(line + "\n")) {
        break;
      }
    }
    return OutputStatus(output);
  } catch (const TFleetError& e) {
    std::fprintf(stderr, "taluvic-cli: --history --fleet: %s: %s\n", settings.Url.c_str(),
                 Printable(e.what()).c_str());
    return kExitFailed;
  }
}

}  // namespace

std::optional<int> RunFleetCommand(const TCliOptions& options, TStandardOutput& output) {
  if (options.Push) {
    return Push(options, output);
  }
  if (options.History && options.Fleet) {
    return FleetHistory(options, output);
  }
  return std::nullopt;
}

TFleetResult FindFleetResult(const TCliOptions& options, const std::string& name,
                             const TSweepResult* compared) {
  const TFleetSettings settings = Settings(options.FleetUrl);
  if (!settings.Error.empty()) {
    return {std::nullopt, "", settings.Error};
  }
  try {
    TFleetStore fleet(settings.Url, kCommandLimits);
    if (name == "median" && compared) {
      return FleetMedian(fleet, *compared);
    }
    std::optional<std::string> id;
    if (name == "last" && compared) {
      id = fleet.Latest(MatchOf(*compared), options.Host);
      if (!id) {
        return {std::nullopt, "",
                "no sweep on the fleet's server" +
                    (options.Host.empty() ? "" : " from " + options.Host) + " " +
                    MatchWords(MatchOf(*compared)) + " to compare with"};
      }
    } else {
      id = fleet.Find(name);
      if (!id) {
        return {std::nullopt, "",
                "no one sweep on the fleet's server has an id starting '" + name +
                    "' (give 8 or more of its digits, see --history --fleet)"};
      }
    }
    return {fleet.Load(*id), "fleet sweep " + id->substr(0, 8), ""};
  } catch (const TFleetError& e) {
    return {std::nullopt, "", settings.Url + ": " + Printable(e.what())};
  }
}

void PushAfterSweep(const std::string& storePath) {
  if (const TFleetConfigRead read = ReadFleetConfig(FleetConfigPath());
      read.Config && read.Config->Url.empty()) {
    return;
  }
  const TFleetSettings settings = Settings("");
  if (!settings.Error.empty()) {
    std::fprintf(stderr, "taluvic-cli: warning: the sweep was not pushed: %s\n",
                 settings.Error.c_str());
    return;
  }
  TPushCount count;
  try {
    TResultsStore local(storePath, TStoreAccess::Read);
    TFleetStore fleet(
        settings.Url,
        {kAfterSweepStep, std::chrono::steady_clock::now() + kAfterSweepTotal, kAfterSweepTotal});
    PushSweeps(local, fleet, settings.Host, count);
    std::fprintf(stderr, "taluvic-cli: pushed %s to %s\n", Sweeps(count.Pushed).c_str(),
                 settings.Url.c_str());
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr,
                 "taluvic-cli: warning: the sweep is kept here, not yet on the fleet's server "
                 "%s: %s; taluvic-cli --push sends it\n",
                 settings.Url.c_str(), Printable(e.what()).c_str());
  }
  WarnUnreadable(count);
}
