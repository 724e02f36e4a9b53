// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "comparison.h"
#include "frame_size.h"
#include "sweep_plan.h"

// What the terminal front end was asked to do.
struct TCliOptions {
  int FrameWidth = kFrameSizePresets[0].Width;
  int FrameHeight = kFrameSizePresets[0].Height;
  std::string Adapter = "0";  // an index or a device UUID
  std::string Versus;         // the second adapter of an interleaved pair; empty: none
  bool ListAdapters = false;
  std::string JsonFile;  // empty: no result file
  double SampleSeconds = kDefaultSampleSeconds;
  std::vector<int32_t> Tests{RunOrder.begin(), RunOrder.end()};  // catalogue rows, in order
  bool Verify = true;     // check each run's output before timing it
  std::string ResultsDb;  // the results store; empty: the default in the user's data directory
  bool NoStore = false;
  bool History = false;
  std::optional<int64_t> Export;  // a stored sweep's id, written to JsonFile; nothing is measured
  // The baseline: a JSON file, a stored sweep's id, "last" or "history".
  std::string Compare;
  std::string Against;  // with Compare: the result compared; nothing is measured
  double TolerancePercent = kDefaultTolerancePercent;
  std::string FleetUrl;  // of --push or --fleet; empty: the one fleet.conf names
  std::string Host;      // with --fleet: `last` is that host's latest sweep
  bool Push = false;     // send the stored sweeps the fleet's server lacks; measure nothing
  bool Fleet = false;    // --history and --compare read the fleet's server
  int32_t Repeat = 1;    // sweeps measured one after the other
  bool Csv = false;      // standard output has the table as CSV in place of the text
  bool Help = false;
  bool Version = false;
  bool operator==(const TCliOptions&) const = default;
};

inline constexpr int32_t kMaxRepeat = 100;

struct TCliParse {
  std::optional<TCliOptions> Options;
  std::string Error;  // one line naming the option and the value, when Options is empty
};

TCliParse ParseCliOptions(const std::vector<std::string>& args);

std::string CliUsage();
