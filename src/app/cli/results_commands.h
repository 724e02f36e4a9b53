// SPDX-License-Identifier: Apache-2.0
// What the terminal does with results beyond the report: the commands that measure
// nothing (--history, --export, --compare A --against B, and the fleet's), and around a
// sweep the baseline of --compare and the storing (and pushing) of the result.
#pragma once

#include <optional>
#include <string>

#include "cli_options.h"
#include "result_file.h"
#include "standard_output.h"
#include "sweep_result.h"

// The exit status of the command the options ask for; empty when they ask for a sweep.
// Tables go to `output`; --export writes `jsonFile`, the file --json names.
std::optional<int> RunResultsCommand(const TCliOptions& options, TStandardOutput& output,
                                     TResultFile* jsonFile);

class TCliResults {
 public:
  // Reads --compare's baseline for the sweep `planned` is the record of, before its first
  // run. A baseline that cannot be read, or is of another result schema, frame size or
  // schedule, is an Error.
  TCliResults(const TCliOptions& options, TStandardOutput& output, const TSweepResult& planned);

  const std::string& Error() const { return FError; }  // one line, for standard error

  // Stores the sweep (unless --no-store, or nothing was measured; a store that fails only
  // warns), then prints the comparison with the baseline. Returns the exit status the
  // comparison asks for (see exit_status.h).
  int AfterSweep(const TSweepResult& sweep);

 private:
  const TCliOptions& FOptions;
  TStandardOutput& FOutput;
  std::optional<TSweepResult> FBaseline;
  std::string FBaselineName;  // "sweep 12", "'base.json'"
  std::string FError;
};
