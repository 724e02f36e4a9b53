// SPDX-License-Identifier: Apache-2.0
#include "stored_sweeps.h"

#include <cstdio>

#include "comparison.h"
#include "conninfo_check.h"
#include "fleet_config.h"
#include "fleet_view.h"
#include "local_view.h"
#include "printable_text.h"
#include "read_result_file.h"
#include "results_path.h"
#include "stored_history.h"

namespace {

// How many of the fleet's newest sweeps of a configuration its median is taken over.
constexpr int32_t kMedianSweeps = 100;

// True for decimal digits alone, so an empty name, "-3" and "12a" are not ids. FindResult and
// FindInStore both ask this, and must agree on what counts as a store id.
bool IsId(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Adds a plain "s" for each count but 1: "1 host", "0 hosts", "3 hosts". A noun with another
// plural does not fit.
std::string Counted(int64_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Reads one sweep by its full id and names it as the view does. An id the view has no sweep for
// comes back as an Error, not an exception; a TStoreError the view throws passes through to
// FindResult.
TNamedResult Loaded(TResultsView& view, const std::string& id) {
  std::optional<THostedSweep> sweep = view.Sweep(id);
  if (!sweep) {
    return {std::nullopt, std::nullopt, "", "no stored sweep has the id " + id};
  }
  return {std::move(sweep->Result), id, view.SweepName(id), ""};
}

// Per run the median of the fleet's sweeps like `compared`, as `history` takes it of the
// stored ones: the rate, with its samples, of the sweep whose rate of the run is the median.
TNamedResult FleetMedian(TResultsView* view, const TSweepResult& compared) {
  // The match is taken from the compared sweep itself, so the search and the words of the message
  // below describe the same configuration.
  const TSweepMatch match = MatchOf(compared);
  // Without a view the search result is empty, so a server with no sweeps ends in the same message
  // as one with no matching sweeps.
  const TModelSweeps found =
      view ? view->ModelSweeps(match, compared.SchemaVersion, compared.Id, kMedianSweeps)
           : TModelSweeps{};
  // Skipped sweeps are reported before the empty check, so the user learns of them even when
  // nothing is left to take a median of.
  for (const std::string& skipped : found.Skipped) {
    std::fprintf(stderr, "taluvic-cli: warning: --compare median: skipped: %s\n",
                 Printable(skipped).c_str());
  }
  if (found.Sweeps.empty()) {
    return {std::nullopt, std::nullopt, "",
            "no other sweep on the fleet's server " + MatchWords(match) + " to take the median of"};
  }
  // Goes to standard error, which keeps standard output for the report itself.
  std::fprintf(stderr,
               "taluvic-cli: --compare median: per run the median of %s from %s on the fleet's "
               "server\n",
               Counted(static_cast<int64_t>(found.Sweeps.size()), "sweep").c_str(),
               Counted(found.Hosts, "host").c_str());
  // The result is put together from several sweeps, so it carries no store id.
  return {MedianSweep(found.Sweeps), std::nullopt, "fleet median", ""};
}

// `view` is none when the server holds no sweeps yet.
TNamedResult FindInFleet(TResultsView* view, const TCliOptions& options, const std::string& name,
                         const TSweepResult* compared, const std::optional<std::string>& before) {
  // "median" and "last" are special only when there is a sweep to compare with. Otherwise they go
  // on to Find below like the start of an id.
  if (name == "median" && compared) {
    return FleetMedian(view, *compared);
  }
  if (name == "last" && compared) {
    std::vector<std::string> latest;
    if (view) {
      // Asks for one sweep at most. An empty --host becomes nullopt, so the search is not narrowed
      // to a host whose name is empty.
      latest = view->Latest(MatchOf(*compared), 1, before,
                            options.Host.empty() ? std::nullopt : std::optional(options.Host));
    }
    // The null check comes first and covers both cases, so the view can be dereferenced after this
    // block.
    if (!view || latest.empty()) {
      return {std::nullopt, std::nullopt, "",
              "no sweep on the fleet's server" +
                  (options.Host.empty() ? "" : " from " + options.Host) + " " +
                  MatchWords(MatchOf(*compared)) + " to compare with"};
    }
    return Loaded(*view, latest.front());
  }
  // Find turns the digits given into one full id. No view and no single answer both leave `id`
  // empty and share the message below.
  const std::optional<std::string> id = view ? view->Find(name) : std::nullopt;
  if (!id) {
    return {std::nullopt, std::nullopt, "",
            "no one sweep on the fleet's server has an id starting '" + name +
                "' (give 8 or more of its digits, see --history --fleet)"};
  }
  return Loaded(*view, *id);
}

TNamedResult FindInStore(TResultsView& view, const std::string& name, const TSweepResult* compared,
                         const std::optional<std::string>& before) {
  // Digits are tried first: "12" means the sweep with that id, whether or not it matches
  // `compared`.
  if (IsId(name)) {
    return Loaded(view, name);
  }
  // With nothing to compare, the match stays empty and Latest looks through all stored sweeps.
  const std::optional<TSweepMatch> match =
      compared ? std::optional(MatchOf(*compared)) : std::nullopt;
  // Worded once here because an empty history and an empty Latest give the same answer: nothing
  // matches, or nothing is stored.
  const std::string noMatch =
      match ? "no stored sweep " + MatchWords(*match) + " to compare with" : "no sweep is stored";
  if (name == "history" && compared) {
    const std::vector<TSweepResult> history = StoredHistory(view, *compared, before);
    if (history.empty()) {
      return {std::nullopt, std::nullopt, "", noMatch};
    }
    // The name tells the reader what the median rests on: with one sweep in the history it is that
    // sweep, with 5 it reads "the latest 5 stored sweeps".
    const std::string name = history.size() == 1
                                 ? "history (the latest stored sweep)"
                                 : "history (per run the median of the latest " +
                                       std::to_string(history.size()) + " stored sweeps)";
    return {MedianSweep(history), std::nullopt, name, ""};
  }
  // Reached for "last", and also for "history" when no sweep is given to compare with.
  const std::vector<std::string> latest = view.Latest(match, 1, before);
  if (latest.empty()) {
    return {std::nullopt, std::nullopt, "", noMatch};
  }
  return Loaded(view, latest.front());
}

}  // namespace

// --results-db wins over the default. An empty default path means no data directory was found, and
// that is thrown, so a caller gets a path that is not empty or an exception.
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

// The configuration file is read even when a URL is given, because the host name comes from it. A
// file that cannot be read is therefore an error in both cases.
TFleetSettings FleetSettings(const std::string& givenUrl) {
  const std::string path = FleetConfigPath();
  TFleetConfigRead read = ReadFleetConfig(path);
  if (!read.Config) {
    return {"", "", read.Error};
  }
  // Only the URL can be overridden by the argument; the host is the file's.
  TFleetSettings settings{givenUrl.empty() ? read.Config->Url : givenUrl, read.Config->Host, ""};
  if (settings.Url.empty()) {
    settings.Error = "no fleet server: give its URL or set url in '" + path + "'";
  } else {
    // ConninfoProblem's text is the Error as it stands, and callers take an empty one to mean the
    // settings can be used.
    settings.Error = ConninfoProblem(settings.Url);
  }
  return settings;
}

// Problems are returned in the struct: View set means readable, Error set means not. Neither set
// means a fleet server without sweeps, and FindInFleet handles that null view.
TStoredSweeps OpenStoredSweeps(const TCliOptions& options) {
  if (options.Fleet) {
    const TFleetSettings settings = FleetSettings(options.FleetUrl);
    if (!settings.Error.empty()) {
      // The only return with BadSettings true: the settings were refused before a connection was
      // tried.
      return {nullptr, settings.Error, true, ""};
    }
    const std::string failure = settings.Url + ": ";
    try {
      return {std::make_unique<TFleetView>(settings.Url, kCommandLimits.Step), "", false, failure};
    } catch (const TEmptyFleetError&) {
      // An empty fleet is not an error, so Error stays empty and a later lookup says that it found
      // no sweep.
      return {nullptr, "", false, failure};
    } catch (const TStoreError& error) {
      return {nullptr, failure + Printable(error.what()), false, failure};
    }
  }
  // Declared outside the try because the failure text and the view below need it as well.
  std::string path;
  try {
    path = StorePath(options);
  } catch (const TStoreError& error) {
    return {nullptr, std::string("cannot read the results store: ") + error.what(), false, ""};
  }
  const std::string failure = "cannot read the results store '" + path + "': ";
  return {std::make_unique<TLocalView>(path, TStoreAccess::Read), "", false, failure};
}

TNamedResult FindResult(TStoredSweeps& stored, const TCliOptions& options, const std::string& name,
                        const TSweepResult* compared, const std::optional<std::string>& before) {
  // Without --fleet, a name that is neither a keyword nor all digits is a file. So "12" is an id
  // while "./12" is a file, and a result file can be read even when the store cannot be opened.
  if (!options.Fleet && name != "last" && name != "history" && !IsId(name)) {
    TResultRead read = ReadResultFile(name);
    return {std::move(read.Result), std::nullopt, "'" + name + "'", read.Error};
  }
  // Past this check a local store has a view, as OpenStoredSweeps leaves it null without an Error
  // only for a fleet. That is why FindInStore may be handed *stored.View.
  if (!stored.Error.empty()) {
    return {std::nullopt, std::nullopt, "", stored.Error};
  }
  try {
    return options.Fleet ? FindInFleet(stored.View.get(), options, name, compared, before)
                         : FindInStore(*stored.View, name, compared, before);
  } catch (const TStoreError& error) {
    // Failure names the store or server that was being read, so the line tells where the error
    // came from.
    return {std::nullopt, std::nullopt, "", stored.Failure + Printable(error.what())};
  }
}
