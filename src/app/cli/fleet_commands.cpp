// SPDX-License-Identifier: Apache-2.0
#include "fleet_commands.h"

#include <cstdio>

#include "exit_status.h"
#include "fleet_config.h"
#include "fleet_push.h"
#include "printable_text.h"
#include "results_path.h"
#include "stored_sweeps.h"

namespace {

using namespace std::chrono_literals;

// The push after a sweep gives up after 5 s in all, so a server that is down, hangs or is
// full barely delays the end.
constexpr std::chrono::milliseconds kAfterSweepStep = 3s;
constexpr std::chrono::milliseconds kAfterSweepTotal = 5s;

std::string Sweeps(int64_t count) {
  return std::to_string(count) + (count == 1 ? " sweep" : " sweeps");
}

// Warns once about the stored sweeps that are not sound: they stay, never sent.
void WarnUnreadable(const TPushCount& count) {
  if (count.Unreadable > 0) {
    std::fprintf(stderr, "taluvic-cli: warning: %s of the store not pushed: %s\n",
                 Sweeps(count.Unreadable).c_str(), count.Problem.c_str());
  }
}

int Push(const TCliOptions& options, TStandardOutput& output) {
  const TFleetSettings settings = FleetSettings(options.FleetUrl);
  if (!settings.Error.empty()) {
    std::fprintf(stderr, "taluvic-cli: --push: %s\n", settings.Error.c_str());
    return kExitBadInput;
  }
  TPushCount count;
  std::string error;
  bool reached = false;  // a push that never reached the server has no count to give
  try {
    TResultsStore local(StorePath(options), TStoreAccess::Read);
    TFleetStore fleet(settings.Url, kCommandLimits);
    reached = true;
    PushSweeps(local, fleet, settings.Host, count);
  } catch (const TStoreError& e) {
    error = std::string("cannot read the results store: ") + e.what();
  } catch (const TFleetError& e) {
    error =
        settings.Url + ": " + Printable(e.what()) + "; what was not sent goes with the next push";
  }
  if (reached) {
    output.Write("pushed " + Sweeps(count.Pushed) + " to " + settings.Url + ", " +
                 std::to_string(count.AlreadyThere) + " already there\n");
  }
  WarnUnreadable(count);
  if (!error.empty()) {
    std::fprintf(stderr, "taluvic-cli: --push: %s\n", error.c_str());
    return kExitFailed;
  }
  // A sweep left behind is not on the server: the push is not done.
  return count.Unreadable > 0 ? kExitFailed : OutputStatus(output);
}

}  // namespace

std::optional<int> RunFleetCommand(const TCliOptions& options, TStandardOutput& output) {
  if (options.Push) {
    return Push(options, output);
  }
  return std::nullopt;
}

void PushAfterSweep(const std::string& storePath) {
  if (const TFleetConfigRead read = ReadFleetConfig(FleetConfigPath());
      read.Config && read.Config->Url.empty()) {
    return;
  }
  const TFleetSettings settings = FleetSettings("");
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
