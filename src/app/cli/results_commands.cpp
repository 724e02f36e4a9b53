// SPDX-License-Identifier: Apache-2.0
#include "results_commands.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

#include "comparison_table.h"
#include "exit_status.h"
#include "fleet_commands.h"
#include "history_table.h"
#include "read_result_file.h"
#include "results_path.h"
#include "results_store.h"
#include "stored_history.h"
#include "text_table.h"

namespace {

// A result named on the command line.
struct TNamedResult {
  // Callers test this before using the other fields; when it is empty, Error holds the reason.
  std::optional<TSweepResult> Result;
  std::optional<int64_t> Id;  // when stored
  std::string Name;           // "sweep 12", "'base.json'"
  std::string Error;
};

// " '<path>'" to put in a message, or nothing when there is no path.
std::string Quoted(const std::string& path) {
  return path.empty() ? "" : " '" + path + "'";
}

// Digits alone, so "12.json", "-1" and the empty text are not ids. The length is not limited here;
// FindResult checks the range when it converts.
bool IsId(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// An unknown id becomes an error text, not an exception. FindResult calls this inside its try
// block, so a TStoreError on the way is turned into a message there.
TNamedResult Stored(TResultsStore& store, int64_t id) {
  std::optional<TSweepResult> result = store.Load(id);
  if (!result) {
    return {std::nullopt, id, "", "no stored sweep has the id " + std::to_string(id)};
  }
  return {std::move(result), id, "sweep " + std::to_string(id), ""};
}

std::string NoMatch(const TSweepMatch& match) {
  return "no stored sweep of " + match.AdapterName + " at " + std::to_string(match.FrameWidth) +
         "x" + std::to_string(match.FrameHeight) + " with the tests " +
         ScheduleText(match.Schedule) + " to compare with";
}

// `name`: a stored sweep's id, a JSON file, "last": the latest stored sweep that matches
// `compared` (stored before `before` when given), or without it the latest of all, or
// "history": the median of `compared`'s history; with --fleet, those FindFleetResult takes.
TNamedResult FindResult(const TCliOptions& options, const std::string& name,
                        const TSweepResult* compared, std::optional<int64_t> before = {}) {
  // Empty when `compared` is null; the code below dereferences it only after testing for that.
  const std::optional<TSweepMatch> match =
      compared ? std::optional(MatchOf(*compared)) : std::nullopt;
  // Tested first, so with --fleet even a name made of digits or "last" is looked up there and not
  // in the local store.
  if (options.Fleet) {
    TFleetResult found = FindFleetResult(options, name, compared);
    return {std::move(found.Result), std::nullopt, found.Name, found.Error};
  }
  // The words and plain numbers are taken before file names. A file called 12 can still be named
  // as "./12", which is not all digits.
  if (name != "last" && name != "history" && !IsId(name)) {
    TResultRead read = ReadResultFile(name);
    return {std::move(read.Result), std::nullopt, "'" + name + "'", read.Error};
  }
  // Declared outside the try block so that the handler can name it. It is still empty if StorePath
  // threw, and Quoted then adds nothing to the message.
  std::string path;
  try {
    path = StorePath(options);
    TResultsStore store(path, TStoreAccess::Read);
    if (IsId(name)) {
      int64_t id = 0;
      // All digits can still be too large: 9223372036854775808 is one above the int64_t maximum,
      // from_chars reports it as out of range, and the user is told that no such sweep is stored.
      if (std::from_chars(name.data(), name.data() + name.size(), id).ec != std::errc()) {
        return {std::nullopt, std::nullopt, "", "no stored sweep has the id " + name};
      }
      return Stored(store, id);
    }
    if (name == "history" && compared) {
      const std::vector<TSweepResult> history =
          StoredHistory(store, *match, compared->SchemaVersion, before);
      if (history.empty()) {
        return {std::nullopt, std::nullopt, "", NoMatch(*match)};
      }
      const std::string name = history.size() == 1
                                   ? "history (the latest stored sweep)"
                                   : "history (per run the median of the latest " +
                                         std::to_string(history.size()) + " stored sweeps)";
      // No id is given, since a median is not itself a stored sweep.
      return {MedianSweep(history), std::nullopt, name, ""};
    }
    // With `compared`, only a sweep of the same configuration will do, and `before` keeps the
    // search to earlier ones; without it, the newest of any configuration is taken.
    const std::optional<int64_t> id = match ? store.Latest(*match, before) : store.Newest();
    if (!id) {
      return {std::nullopt, std::nullopt, "", match ? NoMatch(*match) : "no sweep is stored"};
    }
    return Stored(store, *id);
  } catch (const TStoreError& error) {
    return {std::nullopt, std::nullopt, "",
            "cannot read the results store" + Quoted(path) + ": " + error.what()};
  }
}

// The stored sweeps of `current`'s configuration (before `before` when given) that the
// comparison learns its noise from. A store that does not exist yet is not made for this;
// one that cannot be read leaves the comparison to the samples, with a warning.
std::vector<TSweepResult> NoiseHistory(const TCliOptions& options, const TSweepResult& current,
                                       std::optional<int64_t> before) {
  std::string path;
  try {
    path = StorePath(options);
  } catch (const TStoreError&) {
    // No path means no history to learn from, which is no reason to fail or warn.
    return {};
  }
  std::error_code error;
  // The overload with an error code does not throw; a path that cannot be examined gives false and
  // is treated as a missing store.
  if (!std::filesystem::exists(path, error)) {
    return {};
  }
  try {
    TResultsStore store(path);
    return StoredHistory(store, MatchOf(current), current.SchemaVersion, before);
  } catch (const TStoreError& failure) {
    std::fprintf(stderr,
                 "taluvic-cli: warning: the noise is not learned from the results store '%s': %s\n",
                 path.c_str(), failure.what());
    return {};
  }
}

// False once standard output is lost.
bool PrintLines(TStandardOutput& output, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (!output.Write(line + "\n")) {
      return false;
    }
  }
  return true;
}

// Prints the comparison; returns its exit status.
int PrintComparison(TStandardOutput& output, const TSweepResult& baseline,
                    const std::string& baselineName, const TSweepResult& current,
                    const std::string& currentName, double tolerancePercent,
                    std::span<const TSweepResult> history) {
  if (const std::string why = Incomparable(baseline, current); !why.empty()) {
    std::fprintf(stderr, "taluvic-cli: --compare: cannot compare: %s\n", why.c_str());
    return kExitBadInput;
  }
  const TComparison comparison = Compare(baseline, current, tolerancePercent, history);
  // Comparable sweeps may still share no measured run, for instance when one was stopped before
  // its first. Without this test the command would report success with nothing compared.
  if (comparison.RatioCount == 0) {
    std::fprintf(stderr, "taluvic-cli: --compare: cannot compare: no run was measured in both\n");
    return kExitBadInput;
  }
  // Lost output comes before a slowdown: the table did not arrive whole, so the output's status is
  // returned.
  if (!PrintLines(output, ComparisonLines(comparison, baselineName, currentName))) {
    return OutputStatus(output);
  }
  if (FoundSlowdown(comparison)) {
    std::fprintf(stderr, "taluvic-cli: %s\n", SlowdownLine(comparison).c_str());
    return kExitSlowerThanBaseline;
  }
  return kExitComplete;
}

int History(const TCliOptions& options, TStandardOutput& output) {
  std::string path;
  try {
    path = StorePath(options);
    TResultsStore store(path, TStoreAccess::Read);
    // The result can be ignored because `output` remembers a failure and OutputStatus reads it
    // from there.
    PrintLines(output, HistoryLines(store.History()));
    return OutputStatus(output);
  } catch (const TStoreError& error) {
    std::fprintf(stderr, "taluvic-cli: --history: cannot read the results store%s: %s\n",
                 Quoted(path).c_str(), error.what());
    return kExitFailed;
  }
}

int Export(const TCliOptions& options, TResultFile& jsonFile) {
  // The id is turned back into text so that the lookup and its error messages are those of
  // FindResult.
  const TNamedResult sweep = FindResult(options, std::to_string(*options.Export), nullptr);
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

int CompareTwo(const TCliOptions& options, TStandardOutput& output) {
  // The --against result is found first because the baseline may be given relative to it, as
  // "last" or "history".
  const TNamedResult current = FindResult(options, options.Against, nullptr);
  if (!current.Result) {
    std::fprintf(stderr, "taluvic-cli: --against: %s\n", current.Error.c_str());
    return kExitBadInput;
  }
  // Passing the id keeps a sweep from being compared with itself: if --against last finds sweep
  // 12, --compare last takes the latest matching sweep stored before 12. A result read from a file
  // has no id, so the search is then unbounded.
  const TNamedResult baseline = FindResult(options, options.Compare, &*current.Result, current.Id);
  if (!baseline.Result) {
    std::fprintf(stderr, "taluvic-cli: --compare: %s\n", baseline.Error.c_str());
    return kExitBadInput;
  }
  return PrintComparison(output, *baseline.Result, baseline.Name, *current.Result, current.Name,
                         options.TolerancePercent,
                         NoiseHistory(options, *current.Result, current.Id));
}

}  // namespace

std::string StorePath(const TCliOptions& options) {
  if (!options.ResultsDb.empty()) {
    return options.ResultsDb;
  }
  std::string path = DefaultResultsPath();
  if (path.empty()) {
    throw TStoreError("no data directory: set XDG_DATA_HOME or HOME, or give --results-db");
  }
  return path;
}

std::optional<int> RunResultsCommand(const TCliOptions& options, TStandardOutput& output,
                                     TResultFile* jsonFile) {
  // The commands are tried in a fixed order, and the first one asked for decides the status.
  // Falling through all of them tells main to go on.
  if (const std::optional<int> status = RunFleetCommand(options, output)) {
    return status;
  }
  if (options.History) {
    return History(options, output);
  }
  if (options.Export) {
    // Dereferenced without a test: a caller that passes options with --export must also pass a
    // file.
    return Export(options, *jsonFile);
  }
  if (!options.Against.empty()) {
    return CompareTwo(options, output);
  }
  return std::nullopt;
}

TCliResults::TCliResults(const TCliOptions& options, TStandardOutput& output,
                         const TSweepResult& planned)
    : FOptions(options), FOutput(output) {
  // Without --compare both FBaseline and FError stay empty, and AfterSweep then only stores.
  if (options.Compare.empty()) {
    return;
  }
  TNamedResult baseline = FindResult(options, options.Compare, &planned);
  if (baseline.Result) {
    baseline.Error = Incomparable(*baseline.Result, planned);
  }
  // A missing or incomparable baseline has its Error set by now, so the result is dereferenced
  // only when there is one.
  if (baseline.Error.empty() && !baseline.Result->AnyMeasured()) {
    baseline.Error = baseline.Name + " has no measured run to compare with";
  }
  if (!baseline.Error.empty()) {
    FError = "taluvic-cli: --compare: " + baseline.Error;
    return;
  }
  // Held for the whole program, so with --repeat each sweep is compared with the same baseline
  // even though the sweeps stored meanwhile are newer.
  FBaseline = std::move(baseline.Result);
  FBaselineName = baseline.Name;
}

int TCliResults::AfterSweep(const TSweepResult& sweep) {
  std::optional<int64_t> id;
  if (!FOptions.NoStore && sweep.AnyMeasured()) {
    std::string path;
    try {
      path = StorePath(FOptions);
      // The store is a temporary that is destroyed at the end of this statement, before
      // PushAfterSweep gets the same path. The id later bounds the noise history, so the sweep
      // does not learn its noise from itself; it stays empty if storing failed.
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
  if (!FOutput.Write("\n")) {
    return OutputStatus(FOutput);
  }
  return PrintComparison(FOutput, *FBaseline, FBaselineName, sweep, "this sweep",
                         FOptions.TolerancePercent, NoiseHistory(FOptions, sweep, id));
}
