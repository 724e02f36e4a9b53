// SPDX-License-Identifier: Apache-2.0
// The terminal and the fleet: --push, --history --fleet, the fleet's baselines of
// --compare, and the push after each stored sweep when fleet.conf names a server.
#pragma once

#include <optional>
#include <string>

#include "cli_options.h"
#include "results_store.h"
#include "standard_output.h"

// The exit status of --push or --history --fleet; empty when the options ask for neither.
std::optional<int> RunFleetCommand(const TCliOptions& options, TStandardOutput& output);

struct TFleetResult {
  std::optional<TSweepResult> Result;
  std::string Name;   // "fleet sweep 3f2b9a1c"
  std::string Error;  // when Result is empty
};

// `name` on the fleet's server: a sweep's id or the first 8 or more digits of one, "last":
// the newest sweep that matches `compared` (of --host when given), or "median": per run
// the median of the fleet's newest sweeps of `compared`'s adapter model, frame size and
// schedule (but `compared` itself), how many sweeps and hosts said on standard error.
TFleetResult FindFleetResult(const TCliOptions& options, const std::string& name,
                             const TSweepResult* compared);

// When fleet.conf names a server, sends it every sweep of the store at `storePath` it
// lacks, giving up after a few seconds; a failure only warns, and what was not sent goes
// with the next push.
void PushAfterSweep(const std::string& storePath);
