// What the terminal does with results beyond the report: the commands that measure
// nothing (--history, --export, --compare A --against B), and around a sweep the
// baseline of --compare and the storing of the result.
#pragma once

#include <QJsonObject>
#include <optional>
#include <string>

#include "cli_options.h"
#include "result_document.h"
#include "result_file.h"
#include "standard_output.h"

// The exit status of the command the options ask for; empty when they ask for a sweep.
// Tables go to `output`; --export writes `jsonFile`, the file --json names.
std::optional<int> RunResultsCommand(const TCliOptions& options, TStandardOutput& output,
                                     TResultFile* jsonFile);

class TCliResults {
 public:
  // Reads --compare's baseline for a sweep on the adapter of this name and UUID. A
  // baseline that cannot be read, or is of another frame size or schedule, is an Error.
  TCliResults(const TCliOptions& options, TStandardOutput& output, const std::string& adapterName,
              const std::string& adapterUuid);

  const std::string& Error() const { return FError; }  // one line, for standard error

  // Stores the sweep (unless --no-store, or nothing was measured; a store that fails only
  // warns), then prints the comparison with the baseline. Returns the exit status the
  // comparison asks for (see exit_status.h).
  int AfterSweep(const QJsonObject& sweep);

 private:
  const TCliOptions& FOptions;
  TStandardOutput& FOutput;
  std::optional<TResultDocument> FBaseline;
  std::string FBaselineName;  // "sweep 12", "'base.json'"
  std::string FError;
};
