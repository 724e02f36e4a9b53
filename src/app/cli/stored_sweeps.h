// SPDX-License-Identifier: Apache-2.0
// Where the terminal's commands read stored sweeps: this machine's results store, or with
// --fleet the fleet's server, and the sweep a name on the command line means there.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cli_options.h"
#include "postgres_connection.h"
#include "results_view.h"

// A command waits up to 10 s for a connection or a statement, and up to a minute for a
// server that has too many connections to take one more.
inline constexpr TPgLimits kCommandLimits{std::chrono::seconds(10), TDeadline::max(),
                                          std::chrono::seconds(60)};

// The results store's path: --results-db, or the default in the user's data directory.
// Throws TStoreError when there is none.
std::string StorePath(const TCliOptions& options);

struct TFleetSettings {
  std::string Url;
  std::string Host;
  std::string Error;  // one line: no URL, a bad one, or a bad fleet.conf
};

// The server `givenUrl` names, else fleet.conf's, and the host name fleet.conf gives.
TFleetSettings FleetSettings(const std::string& givenUrl);

// The store the options name, read only: with --fleet its server, else this machine's
// store, which is not made for reading it.
struct TStoredSweeps {
  // None when it cannot be read, or is a fleet's server that holds no sweeps yet.
  std::unique_ptr<TResultsView> View;
  std::string Error;  // why, in one line, when it cannot be read
  // The fleet's settings are refused (no URL, a bad one, a bad fleet.conf): Error is the
  // user's to mend.
  bool BadSettings = false;
  // What a failure to read it starts with: "cannot read the results store '...': ".
  std::string Failure;
};
TStoredSweeps OpenStoredSweeps(const TCliOptions& options);

// A result named on the command line.
struct TNamedResult {
  std::optional<TSweepResult> Result;
  std::optional<std::string> Id;  // the store's, when it was read from the store
  std::string Name;               // "sweep 12", "'base.json'", "fleet sweep 3f2b9a1c"
  std::string Error;
};

// `name` in `stored` (or without --fleet a result file): a stored sweep's id (with --fleet
// 8 or more of its first digits), "last": the latest sweep that matches `compared` (before
// `before` when given; with --fleet of --host when given), or without it the latest of
// all; "history": per run the median of `compared`'s history (stored_history.h); with
// --fleet "median": per run the median of the fleet's newest sweeps of `compared`'s adapter
// model, frame size and schedule (but `compared` itself), how many said on standard error.
TNamedResult FindResult(TStoredSweeps& stored, const TCliOptions& options, const std::string& name,
                        const TSweepResult* compared,
                        const std::optional<std::string>& before = std::nullopt);
