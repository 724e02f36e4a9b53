// SPDX-License-Identifier: Apache-2.0
// The terminal's pushes to the fleet: --push, and the push after each stored sweep when
// fleet.conf names a server. What the terminal reads of the fleet it reads as of any
// store (stored_sweeps.h).
#pragma once

#include <optional>
#include <string>

#include "cli_options.h"
#include "standard_output.h"

// The exit status of --push; empty when the options do not ask for it.
std::optional<int> RunFleetCommand(const TCliOptions& options, TStandardOutput& output);

// When fleet.conf names a server, sends it every sweep of the store at `storePath` it
// lacks, giving up after a few seconds; a failure only warns, and what was not sent goes
// with the next push.
void PushAfterSweep(const std::string& storePath);
