// SPDX-License-Identifier: Apache-2.0
#include "results_commands.h"

#include <cstdio>
#include <vector>

#include "comparison_table.h"
#include "csv_tables.h"
#include "exit_status.h"
#include "fleet_commands.h"
#include "history_table.h"
#include "printable_text.h"
#include "result_json.h"
#include "results_store.h"
#include "stored_comparison.h"
#include "stored_sweeps.h"

namespace {

// False once standard output is lost.
bool PrintLines(TStandardOutput& output, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // Stops at the first failed write; an empty list writes nothing and counts as success.
    if (!output.Write(line + "\n")) {
      return false;
    }
  }
  return true;
}

// `current` against `baseline`, the noise learned from `stored`'s history of `current`
// (before `currentId`, its id there when it is stored). A store that cannot be read
// leaves the comparison to the samples, with a warning.
TJudgedComparison Judged(TStoredSweeps& stored, const TSweepResult& baseline,
                         const std::string& baselineName, const TSweepResult& current,
                         const std::string& currentName,
                         const std::optional<std::string>& currentId, double tolerancePercent) {
  // Without a view, or when reading it throws, control falls through to the plain comparison at
  // the end, which is given an empty noise argument. The caller gets a judgement either way.
  if (stored.View) {
    try {
      return CompareStored(*stored.View, baseline, baselineName, current, currentName, currentId,
                           tolerancePercent);
    } catch (const TStoreError& error) {
      std::fprintf(stderr, "taluvic-cli: warning: the noise is not learned: %s%s\n",
                   stored.Failure.c_str(), Printable(error.what()).c_str());
    }
  }
  return CompareSweeps(baseline, baselineName, current, currentName, tolerancePercent, {});
}

// Prints the comparison, as CSV with `csv`; returns its exit status.
int PrintComparison(TStandardOutput& output, const TJudgedComparison& judged, bool csv) {
  // The problem must be ruled out first, since the code below dereferences the comparison.
  if (!judged.Problem.empty()) {
    std::fprintf(stderr, "taluvic-cli: --compare: cannot compare: %s\n", judged.Problem.c_str());
    return kExitBadInput;
  }
  // Only one of the two forms is written, and a failed write returns before the slowdown is
  // judged.
  if (csv ? !output.Write(CsvText(ComparisonCsv(*judged.Comparison)))
          : !PrintLines(output, judged.Lines)) {
    return OutputStatus(output);
  }
  // The verdict goes to standard error, so that with --csv standard output holds the table alone.
  if (FoundSlowdown(*judged.Comparison)) {
    std::fprintf(stderr, "taluvic-cli: %s\n", SlowdownLine(*judged.Comparison).c_str());
    return kExitSlowerThanBaseline;
  }
  return kExitComplete;
}

int History(const TCliOptions& options, TStandardOutput& output) {
  TStoredSweeps stored = OpenStoredSweeps(options);
  if (stored.BadSettings) {
    std::fprintf(stderr, "taluvic-cli: --fleet: %s\n", stored.Error.c_str());
    return kExitBadInput;
  }
  try {
    if (!stored.Error.empty()) {
      // Thrown so that a store that could not be opened and one that fails while being read share
      // the handler below. That handler adds `stored.Failure` only in the second case, when
      // `stored.Error` is empty.
      throw TStoreError(stored.Error);
    }
    // No view and no error means there is nothing to read: the history is then an empty list, not
    // a failure.
    std::vector<TSweepLine> lines =
        stored.View ? stored.View->History() : std::vector<TSweepLine>{};
    if (!options.Host.empty()) {
      std::erase_if(lines, [&](const TSweepLine& line) { return line.Host != options.Host; });
    }
    if (options.Csv) {
      output.Write(CsvText(HistoryCsv(lines)));
    } else {
      PrintLines(output, options.Fleet ? FleetHistoryLines(lines) : HistoryLines(lines));
    }
    // The writes above are not tested one by one; a lost output shows in this status.
    return OutputStatus(output);
  } catch (const TStoreError& error) {
    std::fprintf(stderr, "taluvic-cli: --history%s: %s%s\n", options.Fleet ? " --fleet" : "",
                 stored.Error.empty() ? stored.Failure.c_str() : "",
                 Printable(error.what()).c_str());
    return kExitFailed;
  }
}

int Export(const TCliOptions& options, TResultFile& jsonFile) {
  TStoredSweeps stored = OpenStoredSweeps(options);
  // The sweep is looked up before the file is touched, so an unknown id leaves the --json path
  // unwritten. The null argument says that there is no other sweep to match.
  const TNamedResult sweep = FindResult(stored, options, std::to_string(*options.Export), nullptr);
  if (!sweep.Result) {
    std::fprintf(stderr, "taluvic-cli: --export: %s\n", sweep.Error.c_str());
    return kExitBadInput;
  }
  const std::string error = jsonFile.WriteLast(ResultToJson(*sweep.Result));
  if (!error.empty()) {
    std::fprintf(stderr, "taluvic-cli: --json: cannot write '%s': %s\n", options.JsonFile.c_str(),
                 error.c_str());
    return kExitFailed;
  }
  return kExitComplete;
}

// --compare A --against B: A is the baseline, B the sweep compared with it.
int CompareTwo(const TCliOptions& options, TStandardOutput& output) {
  TStoredSweeps stored = OpenStoredSweeps(options);
  // The --against sweep is resolved first because the search for the baseline takes it and its id.
  // With --compare 3 --against 7, sweep 7 is found, then 3 is looked up in relation to it.
  const TNamedResult current = FindResult(stored, options, options.Against, nullptr);
  if (!current.Result) {
    std::fprintf(stderr, "taluvic-cli: --against: %s\n", current.Error.c_str());
    return kExitBadInput;
  }
  const TNamedResult baseline =
      FindResult(stored, options, options.Compare, &*current.Result, current.Id);
  if (!baseline.Result) {
    std::fprintf(stderr, "taluvic-cli: --compare: %s\n", baseline.Error.c_str());
    return kExitBadInput;
  }
  return PrintComparison(output,
                         Judged(stored, *baseline.Result, baseline.Name, *current.Result,
                                current.Name, current.Id, options.TolerancePercent),
                         options.Csv);
}

}  // namespace

// At most one command runs, the fleet's taking precedence. `jsonFile` may be null except with
// --export, which dereferences it.
std::optional<int> RunResultsCommand(const TCliOptions& options, TStandardOutput& output,
                                     TResultFile* jsonFile) {
  if (const std::optional<int> status = RunFleetCommand(options, output)) {
    return status;
  }
  if (options.History) {
    return History(options, output);
  }
  if (options.Export) {
    return Export(options, *jsonFile);
  }
  // Tests --against and not --compare: --compare alone asks for a new sweep judged against a
  // baseline, so it must return empty here.
  if (!options.Against.empty()) {
    return CompareTwo(options, output);
  }
  return std::nullopt;
}

TCliResults::TCliResults(const TCliOptions& options, TStandardOutput& output,
                         const TSweepResult& planned)
    : FOptions(options), FOutput(output) {
  if (options.Compare.empty()) {
    return;
  }
  TStoredSweeps stored = OpenStoredSweeps(options);
  TNamedResult baseline = FindResult(stored, options, options.Compare, &planned);
  // Each check runs only if the one before left no error, so an empty error further down also
  // means that there is a result to dereference.
  if (baseline.Result) {
    baseline.Error = Incomparable(*baseline.Result, planned);
  }
  if (baseline.Error.empty() && !baseline.Result->AnyMeasured()) {
    baseline.Error = baseline.Name + " has no measured run to compare with";
  }
  if (!baseline.Error.empty()) {
    FError = "taluvic-cli: --compare: " + baseline.Error;
    return;
  }
  // Set only once every check has passed. An empty baseline is how AfterSweep knows that there is
  // nothing to compare.
  FBaseline = std::move(baseline.Result);
  FBaselineName = baseline.Name;
}

// Storing comes first, then the push, then the comparison, so that with --fleet the store read
// below can already hold this sweep. A failed store leaves `id` empty and does not change the exit
// status.
int TCliResults::AfterSweep(const TSweepResult& sweep) {
  std::optional<int64_t> id;
  if (!FOptions.NoStore && sweep.AnyMeasured()) {
    std::string path;
    try {
      // `path` is declared outside the try so that the warning can name it; it is still empty if
      // finding the path is what threw.
      path = StorePath(FOptions);
      // The store is a temporary that is destroyed at the end of this statement, before the push
      // is given the same path.
      id = TResultsStore(path, TStoreAccess::Write).Add(sweep);
      PushAfterSweep(path);
    } catch (const TStoreError& error) {
      const std::string where = path.empty() ? "" : " in '" + path + "'";
      std::fprintf(stderr, "taluvic-cli: warning: the result was not stored%s: %s\n", where.c_str(),
                   error.what());
    }
  }
  if (!FBaseline) {
    return kExitComplete;
  }
  if (!FOptions.Csv && !FOutput.Write("\n")) {
    return OutputStatus(FOutput);
  }
  // The sweep's id in the store its noise is learned from, when it is there: this
  // machine's, or the fleet's when the push after it sent it.
  TStoredSweeps stored = OpenStoredSweeps(FOptions);
  std::optional<std::string> storedId;
  // The local store knows the sweep by its number, so 12 becomes "12"; the fleet's id has to be
  // looked up through the sweep's own Id. If neither is found, `storedId` stays empty and the
  // sweep is judged as one not stored.
  if (!FOptions.Fleet && id) {
    storedId = std::to_string(*id);
  } else if (FOptions.Fleet && stored.View && !sweep.Id.empty()) {
    try {
      storedId = stored.View->Find(sweep.Id);
    } catch (const TStoreError&) {
      // Told once, as the comparison reads the server.
    }
  }
  return PrintComparison(FOutput,
                         Judged(stored, *FBaseline, FBaselineName, sweep, "this sweep", storedId,
                                FOptions.TolerancePercent),
                         FOptions.Csv);
}
