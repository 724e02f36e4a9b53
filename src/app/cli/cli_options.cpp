// SPDX-License-Identifier: Apache-2.0
#include "cli_options.h"

#include <QCommandLineParser>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "bench_thread.h"
#include "catalogue/test_names.h"
#include "frame_limits.h"

namespace {

// Turns the command line's words into a TCliOptions or a one-line error, and holds the help text.
// ParseCliOptions keeps a table with a row per option. WithFleetUrls uses it to join optional URLs
// to their options, then QCommandLineParser splits the words and each row's Apply checks a value
// and stores it. Only when every value is applied does Inconsistency judge the combination, so the
// order of options does not matter to it. The first error ends the parse, and the options filled
// until then are dropped.
constexpr const char* kSeeHelp = "; see taluvic-cli --help";

// The whole text must be the number: "12" passes, while "12x" stops short of the end and an empty
// text or one too large for int sets ec. from_chars takes neither leading spaces nor a plus sign,
// and does not depend on the locale.
bool ParseInt(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

bool ParseSeconds(const std::string& text, double& seconds) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, seconds);
  // from_chars also reads "nan" and "inf". NaN fails the comparison with 0 and infinity fails the
  // upper bound, so neither needs a test of its own.
  return ec == std::errc() && ptr == end && seconds > 0.0 && seconds <= kMaxSampleSeconds;
}

bool ParsePercent(const std::string& text, double& percent) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, percent);
  // The range is half open: 0 and 99.9 pass, 100 does not. The number is stored before it is
  // judged, so percent means something only when the result is true.
  return ec == std::errc() && ptr == end && std::isfinite(percent) && percent >= 0.0 &&
         percent < 100.0;
}

bool ParseRepeat(const std::string& text, int32_t& repeat) {
  int value = 0;
  // The range is checked on the int before it goes into the int32_t, and repeat keeps its old
  // value when the text is refused.
  if (!ParseInt(text, value) || value < 1 || value > kMaxRepeat) {
    return false;
  }
  repeat = value;
  return true;
}

bool ParseId(const std::string& text, std::optional<int64_t>& id) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The id is set even when the text is bad, so a caller must not read it after false.
  // ParseCliOptions returns no options in that case. Ids start at 1, so "0" and "-3" are refused.
  id = value;
  return ec == std::errc() && ptr == end && value >= 1;
}

// What --push reads besides its URL: it measures, compares and writes nothing.
constexpr std::array kPushOptions = {"--push", "--results-db"};

// Options that only make sense with others, or not together; empty when all is well.
// `given`: the options on the command line, in order.
std::string Inconsistency(const TCliOptions& options, const std::vector<std::string>& given) {
  // This comes first because it looks at the names given and not at the fields: an option that
  // merely repeats its default, such as --repeat 1, is refused beside --push too. An option that
  // should go with --push has to be added to kPushOptions.
  if (options.Push) {
    for (const std::string& option : given) {
      // The array holds C strings but option is a std::string, so this compares the text and not
      // the pointers.
      if (std::find(kPushOptions.begin(), kPushOptions.end(), option) == kPushOptions.end()) {
        std::string refusal =
            "taluvic-cli: --push: sends the stored sweeps and does nothing else; ";
        refusal += option;
        refusal += " does not go with it";
        return refusal + kSeeHelp;
      }
    }
  }
  // --export has no output of its own to fall back on: the JSON file is where the sweep goes.
  if (options.Export && options.JsonFile.empty()) {
    return std::string("taluvic-cli: --export: needs --json FILE to write the sweep to") + kSeeHelp;
  }
  if (!options.Against.empty() && options.Compare.empty()) {
    return std::string("taluvic-cli: --against: needs --compare BASELINE") + kSeeHelp;
  }
  // From here on Fleet implies that History is set or Compare is not empty. The check of --host
  // below relies on that and asks for Fleet alone.
  if (options.Fleet && !options.History && options.Compare.empty()) {
    return std::string("taluvic-cli: --fleet: goes with --history or --compare") + kSeeHelp;
  }
  // The word median has a meaning only on the fleet's server; the local counterpart is history.
  if (options.Compare == "median" && !options.Fleet) {
    return std::string("taluvic-cli: --compare median: the fleet's median; give --fleet") +
           kSeeHelp;
  }
  if (!options.Host.empty() && !options.Fleet) {
    return std::string(
               "taluvic-cli: --host: goes with --history --fleet or --compare last --fleet") +
           kSeeHelp;
  }
  // Counts the requests that replace the sweep. --compare alone is not among them, since it
  // follows a sweep; together with --against it measures nothing and counts as one. For example,
  // --history with --list-adapters gives 2 and is refused below.
  const int commands = int{options.History} + int{options.Export.has_value()} +
                       int{!options.Against.empty()} + int{options.ListAdapters} +
                       int{options.Push};
  if (commands > 1) {
    return std::string(
               "taluvic-cli: --history, --export, --compare with --against, --list-adapters "
               "and --push each do one thing: give one of them") +
           kSeeHelp;
  }
  // Tests the value and not whether the option was given, so --repeat 1 passes beside --history:
  // it asks for nothing beyond the default.
  if (options.Repeat > 1 && commands > 0) {
    return std::string(
               "taluvic-cli: --repeat: repeats a sweep; --history, --export, --compare with "
               "--against and --list-adapters measure nothing") +
           kSeeHelp;
  }
  if (options.Csv && (options.ListAdapters || options.Export || options.Push)) {
    return std::string(
               "taluvic-cli: --csv: writes a sweep's runs, --history's sweeps or a comparison; "
               "--list-adapters, --export and --push have no table") +
           kSeeHelp;
  }
  // Each of the three is fine with either of the others; only all of them together would put
  // several comparison tables on one output.
  if (options.Csv && options.Repeat > 1 && !options.Compare.empty()) {
    return std::string(
               "taluvic-cli: --csv: one table; --repeat with --compare would give one per "
               "sweep (compare stored sweeps with --compare A --against B)") +
           kSeeHelp;
  }
  // --fleet needs no mention here: it has passed the check above only with --history or --compare,
  // and both are refused by this condition.
  if (!options.Versus.empty() && (commands > 0 || !options.Compare.empty() || options.Repeat > 1 ||
                                  !options.JsonFile.empty() || options.Csv)) {
    return std::string(
               "taluvic-cli: --versus: measures one sweep on two adapters and compares them; "
               "--compare, --repeat, --json, --csv and the commands that measure nothing do "
               "not go with it") +
           kSeeHelp;
  }
  // --export with --repeat never gets this far, as the check on commands has already answered it
  // with a message that fits better.
  if (options.Repeat > 1 && !options.JsonFile.empty()) {
    return std::string(
               "taluvic-cli: --repeat: --json FILE holds one sweep; the store keeps every one "
               "(see --export)") +
           kSeeHelp;
  }
  return {};
}

// `reason`: what is wrong with the value, when more can be said than what is expected.
std::string BadValue(const std::string& option, const std::string& value, const std::string& reason,
                     const std::string& expected) {
  // For --repeat 0 this gives: taluvic-cli: --repeat: bad value '0' (expected a number of sweeps
  // from 1 to 100); see taluvic-cli --help. A reason, when there is one, stands between the value
  // and the bracket.
  return "taluvic-cli: " + option + ": bad value '" + value + "'" +
         (reason.empty() ? "" : ": " + reason) + " (expected " + expected + ")" + kSeeHelp;
}

// An option: its name, how to apply it (a switch is given an empty value), and for one
// that takes a value what a good value looks like. A rejected value may have a reason.
struct TOption {
  // Written without dashes, as the parser wants it; code that compares it with a raw argument has
  // to put "--" in front.
  const char* Name;
  const char* ValueName;  // null: a switch
  // Stores the value and returns whether it is good. It writes through references into the options
  // being filled, so those must outlive the table.
  std::function<bool(const std::string& value, std::string& reason)> Apply;
  std::string Expected;
};

// A URL that no option's value takes, after --push or --fleet, is theirs: written as
// "--push=URL", which is how the parser takes an option's value, and a bare "--push" as
// "--push=", the default URL.
std::vector<std::string> WithFleetUrls(const std::vector<std::string>& args,
                                       const std::vector<TOption>& table) {
  // True only for the bare "--name" form, whose value is the next word. "--name=value" carries its
  // own value and does not match, so the word after it is looked at afresh.
  const auto takesValue = [&](const std::string& arg) {
    return std::any_of(table.begin(), table.end(), [&](const TOption& option) {
      return option.ValueName != nullptr && arg == std::string("--") + option.Name;
    });
  };
  // For example, --history --fleet U --csv becomes --history, --fleet=U, --csv, and --push
  // --results-db F becomes --push=, --results-db, F.
  std::vector<std::string> written;
  for (size_t k = 0; k < args.size(); ++k) {
    if (args[k] != "--push" && args[k] != "--fleet") {
      written.push_back(args[k]);
      // An option's value is copied along with it and skipped, so a value that happens to read
      // --push or --fleet is not mistaken for the option.
      if (takesValue(args[k]) && k + 1 < args.size()) {
        written.push_back(args[++k]);
      }
    } else if (k + 1 < args.size() && !args[k + 1].starts_with("-")) {
      // Any next word without a leading dash counts as the URL; whether it is a usable one is not
      // judged here.
      written.push_back(args[k] + "=" + args[k + 1]);
      ++k;
    } else {
      // The '=' must be there even without a URL. The parser knows these options as taking a
      // value, so a bare one would swallow the next argument, or be reported as lacking its value
      // at the end of the line.
      written.push_back(args[k] + "=");
    }
  }
  return written;
}

// The parser's own complaint, as one line of ours.
std::string ParserError(const QCommandLineParser& parser) {
  // Unknown names are worded here and not taken from the parser's text, which keeps the form of
  // the other messages. Only the first is named.
  if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
    const std::string name = unknown[0].toStdString();
    // The parser reports names without dashes, so they are put back by length: x is shown as '-x',
    // colour as '--colour'.
    return "taluvic-cli: unknown option '" + std::string(name.size() == 1 ? "-" : "--") + name +
           "'" + kSeeHelp;
  }
  std::string text = parser.errorText().toStdString();  // "Missing value after '--json'."
  // The full stop goes because kSeeHelp continues the sentence with a semicolon. The example above
  // ends up as: taluvic-cli: missing value after '--json'; see taluvic-cli --help.
  if (!text.empty() && text.back() == '.') {
    text.pop_back();
  }
  if (!text.empty()) {
    // The cast to unsigned char is required: tolower is undefined for a negative char, which a
    // byte outside ASCII can be.
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  }
  return "taluvic-cli: " + text + kSeeHelp;
}

}  // namespace

// args are the words after the program's name. The result holds either options or an error, never
// both, and nothing is printed and the program is not ended here: --help and --version only set
// their fields for the caller to act on.
TCliParse ParseCliOptions(const std::vector<std::string>& args) {
  TCliOptions options;
  // Makes the Apply of an option that stores its text as it stands. An empty value is refused,
  // since an empty field stands for "not given" in TCliOptions: --json= is an error and not the
  // same as no --json.
  const auto keep = [](std::string& field) {
    return [&field](const std::string& v, std::string&) {
      field = v;
      return !v.empty();
    };
  };
  // Makes the Apply of a switch. The value to store is a parameter because --no-verify clears its
  // field while the others set theirs. It cannot fail, which is why the switches have no expected
  // text.
  const auto turn = [](bool& field, bool value) {
    return [&field, value](const std::string&, std::string&) {
      field = value;
      return true;
    };
  };
  // Unlike keep, this accepts an empty value, which selects the URL of fleet.conf. --push and
  // --fleet share FleetUrl; that works because Inconsistency refuses the two together.
  const auto fleet = [&](bool& field) {
    return [&field, &options](const std::string& v, std::string&) {
      field = true;
      options.FleetUrl = v;
      return true;
    };
  };
  // The one list of options: it registers them with the parser, tells WithFleetUrls which take
  // values and applies them. A new option is a row here, plus its lines in CliUsage and, if it
  // does not go with every other, a check in Inconsistency.
  const std::vector<TOption> table = {
      {"help", nullptr, turn(options.Help, true), ""},
      {"version", nullptr, turn(options.Version, true), ""},
      {"list-adapters", nullptr, turn(options.ListAdapters, true), ""},
      {"history", nullptr, turn(options.History, true), ""},
      {"no-store", nullptr, turn(options.NoStore, true), ""},
      {"no-verify", nullptr, turn(options.Verify, false), ""},
      {"csv", nullptr, turn(options.Csv, true), ""},
      {"size", "WxH",
       [&](const std::string& v, std::string&) {
         return ParseFrameSize(v, options.FrameWidth, options.FrameHeight);
       },
       "WxH with both sides at least 1, e.g. 720x480 or 1440x1080"},
      {"adapter", "N|UUID", keep(options.Adapter),
       "an adapter index or a device UUID, see --list-adapters"},
      {"versus", "N|UUID", keep(options.Versus),
       "an adapter index or a device UUID, see --list-adapters"},
      {"json", "FILE", keep(options.JsonFile), "a file name"},
      {"tests", "LIST",
       [&](const std::string& v, std::string& reason) {
         // The list's own error decides whether the value is good and becomes the reason in the
         // message, so the user learns which part of the list is wrong and not just the expected
         // form.
         TTestList list = ParseTestList(v);
         reason = list.Error;
         options.Tests = std::move(list.Rows);
         return reason.empty();
       },
       "test names such as Test2,Test4 or catalogue rows from 0 such as 1,3, each once"},
      {"sample-seconds", "S",
       [&](const std::string& v, std::string&) { return ParseSeconds(v, options.SampleSeconds); },
       "a number of seconds greater than 0, at most 3600"},
      {"results-db", "FILE", keep(options.ResultsDb), "a file name"},
      {"export", "ID",
       [&](const std::string& v, std::string&) { return ParseId(v, options.Export); },
       "a stored sweep's id, see --history"},
      {"compare", "BASELINE", keep(options.Compare),
       "a JSON result file, a stored sweep's id, last, history or median"},
      {"against", "B",
       [&](const std::string& v, std::string&) {
         options.Against = v;
         // What is compared must be a single result. history and median are summaries over several
         // sweeps and can serve only as the baseline, so --compare takes them and this option does
         // not.
         return !v.empty() && v != "history" && v != "median";
       },
       "a JSON result file, a stored sweep's id, or last"},
      {"host", "NAME", keep(options.Host), "a host name, see --history --fleet"},
      {"tolerance", "PCT",
       [&](const std::string& v, std::string&) {
         return ParsePercent(v, options.TolerancePercent);
       },
       "a percentage from 0 to below 100"},
      {"repeat", "N",
       [&](const std::string& v, std::string&) { return ParseRepeat(v, options.Repeat); },
       "a number of sweeps from 1 to " + std::to_string(kMaxRepeat)},
      {"push", "URL", fleet(options.Push), ""},
      {"fleet", "URL", fleet(options.Fleet), ""},
  };

  QCommandLineParser parser;
  for (const TOption& option : table) {
    QStringList names{option.Name};
    // Only --help has a short form. The parser reports the name as it was typed, so the lookup
    // further down has to know "h" as well.
    if (std::string_view(option.Name) == "help") {
      names.prepend("h");
    }
    // A value name is what makes the parser expect a value. The description stays empty because
    // the help text comes from CliUsage and not from the parser.
    parser.addOption(option.ValueName ? QCommandLineOption(names, "", option.ValueName)
                                      : QCommandLineOption(names));
  }
  // The parser takes the first entry for the program's name and skips it; without this one the
  // first real argument would be lost.
  QStringList arguments{"taluvic-cli"};
  for (const std::string& arg : WithFleetUrls(args, table)) {
    arguments.append(QString::fromStdString(arg));
  }
  // parse only reports a failure, where process would print a message and exit by itself, leaving
  // the caller no say in the output or the exit status.
  if (!parser.parse(arguments)) {
    return {std::nullopt, ParserError(parser)};
  }
  // No option here works on loose words, so a stray one is an error and not ignored. The URL after
  // --push or --fleet is not among them, having been joined to its option already.
  if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty()) {
    return {std::nullopt,
            "taluvic-cli: unexpected argument '" + extra[0].toStdString() + "'" + kSeeHelp};
  }

  // In the order given, so that the last of an option given twice holds.
  std::vector<std::string> given;
  // optionNames repeats a name for each time it was given, and values lists all of that option's
  // values in order, so a count per name pairs them up. With --repeat 2 --repeat 3 the first round
  // applies values[0], "2", and the second values[1], "3", which leaves Repeat at 3.
  std::map<QString, qsizetype> taken;  // values of each option applied so far
  for (const QString& name : parser.optionNames()) {
    // The search always finds a row: the parser accepts only the names registered from this table
    // and "h", so option can be used without a test against end.
    const auto option = std::find_if(table.begin(), table.end(), [&](const TOption& o) {
      return name == o.Name || (name == "h" && std::string_view(o.Name) == "help");
    });
    const std::string dashed = (name.size() == 1 ? "-" : "--") + name.toStdString();
    given.push_back(dashed);
    // A switch has no values to index, so it gets an empty text and its name is not counted in
    // taken.
    const std::string value =
        option->ValueName ? parser.values(name)[taken[name]++].toStdString() : "";
    std::string reason;
    // Every occurrence is checked, also one that a later one would override: --repeat 0 --repeat 3
    // is refused because of the 0.
    if (!option->Apply(value, reason)) {
      return {std::nullopt, BadValue(dashed, value, reason, option->Expected)};
    }
  }
  // Runs after the loop because its checks look at several fields at once; inside the loop,
  // --export 3 would be refused before a following --json FILE had been seen.
  if (std::string error = Inconsistency(options, given); !error.empty()) {
    return {std::nullopt, error};
  }
  return {options, ""};
}

// The text is written by hand and nothing ties it to the code: the defaults, the limits such as 1
// to 100 for --repeat, and the exit statuses of exit_status.h are repeated here as words. Whoever
// changes one of those has to change it here too.
std::string CliUsage() {
  return "Usage: taluvic-cli [options]\n"
         "Measures the NL-means kernel sweep on a graphics adapter and prints the report.\n"
         "An option's value follows it or is joined to it by '=': --size 64x32, --size=64x32.\n"
         "\n"
         "  --size WxH            frame size (default 720x480; 1440x1080 is the other preset)\n"
         "  --adapter N|UUID      adapter index or device UUID (default 0)\n"
         "  --list-adapters       list the adapters and exit\n"
         "  --versus N|UUID       measure every run on this adapter too, the two adapters'\n"
         "                        frames interleaved; print both reports, store both\n"
         "                        sweeps, then compare this one with --adapter's from the\n"
         "                        pairs of neighbouring frames (exit 4 when it is slower)\n"
         "  --json FILE           also write the results to FILE as JSON, whole after every run\n"
         "                        (a regular file or a new one; it keeps its mode)\n"
         "  --tests LIST          the tests to run, in order: their names, such as Test2,Test4,\n"
         "                        or their catalogue rows from 0, such as 1,3 (Test1 is row\n"
         "                        0); not both in one list (default Test2,Test3,Test4)\n"
         "  --sample-seconds S    length of each of the four samples of a run (default 1)\n"
         "  --results-db FILE     the store that keeps every sweep that measured a run\n"
         "                        (default $XDG_DATA_HOME/taluvic/results.sqlite\n"
         "                        or ~/.local/share/taluvic/results.sqlite); any other\n"
         "                        database, or a newer store, is refused and left as it was\n"
         "  --no-store            do not store this sweep\n"
         "  --history             list the stored sweeps, newest first, and exit\n"
         "  --export ID --json FILE  write stored sweep ID to FILE as JSON and exit\n"
         "  --compare BASELINE    after the sweep, compare its rates with BASELINE: a JSON\n"
         "                        result file, a stored sweep's ID, last (the latest\n"
         "                        stored sweep of this adapter, frame size and tests) or\n"
         "                        history (per run the median of the latest 10 of them).\n"
         "                        Each run and the sweep's geometric mean are judged faster,\n"
         "                        slower or within noise; the noise is learned from the\n"
         "                        stored sweeps of this configuration measured alike (the\n"
         "                        sample length, TALUVIC_SLOWDOWN, the output check) since\n"
         "                        its latest step and no busier than the two compared,\n"
         "                        when at least 5 are stored, else from the samples and a\n"
         "                        floor\n"
         "  --tolerance PCT       the smallest change worth reporting: a slowdown must be\n"
         "                        larger than PCT percent as well as the noise (default 5)\n"
         "  --compare A --against B  compare B with the baseline A, each a stored sweep or a\n"
         "                        file (last: the latest stored sweep); measure nothing\n"
         "  --push [URL]          send every stored sweep the fleet's server lacks and exit;\n"
         "                        of the other options it takes only --results-db\n"
         "                        (default URL: url in $XDG_CONFIG_HOME/taluvic/fleet.conf;\n"
         "                        with url set there, each sweep is pushed when it ends)\n"
         "  --history --fleet [URL]  list the fleet server's sweeps with their hosts\n"
         "  --compare BASELINE --fleet [URL]  BASELINE on the fleet's server: a sweep's\n"
         "                        ID (its first 8 digits will do), last, or median (per\n"
         "                        run the median of the fleet's latest 100 sweeps of this\n"
         "                        adapter model, frame size and tests, from any host)\n"
         "  --host NAME           with --history --fleet: only the sweeps of host NAME;\n"
         "                        with --compare last --fleet: the latest sweep of host NAME\n"
         "  --repeat N            measure N sweeps (1 to 100), every other one in reverse\n"
         "                        order; each is printed, stored and compared, then each\n"
         "                        run's median and its interval over the sweeps\n"
         "  --no-verify           time the runs without checking their output first\n"
         "  --csv                 write the table on standard output as CSV (RFC 4180) in\n"
         "                        place of the text: a row per run of the sweep (of every\n"
         "                        sweep under --repeat, without the medians), per run of the\n"
         "                        comparison and its geometric mean after --compare, or per\n"
         "                        stored sweep after --history; progress and notes stay on\n"
         "                        standard error\n"
         "  --help                show this help and exit\n"
         "  --version             show the version and exit\n"
         "\n"
         "Adapters: the GPUs first, then the CPU device (this program's own pixel pipeline on\n"
         "the processor, SIMD on every thread), then Vulkan implementations on the processor\n"
         "such as lavapipe. Without a GPU the CPU device is adapter 0.\n"
         "\n"
         "Signals: Ctrl-C, SIGTERM and SIGHUP stop the sweep after the current frame; a second\n"
         "one quits at once, and so does the first outside the sweep (while the results store\n"
         "is read or written, for one). Either way the JSON file holds every run measured\n"
         "until then.\n"
         "\n"
         "Exit status:\n"
         "  0      the sweep completed\n"
         "  1      the sweep failed: a device error, wrong output, or the report or the JSON\n"
         "         file could not be written\n"
         "  2      a bad command line, or a --json FILE that cannot be written\n"
         "  3      no usable adapter: none can run the benchmark, or the chosen one's device\n"
         "         cannot be made\n"
         "  4      slower than the baseline (--compare): a run or the sweep's geometric\n"
         "         mean slower by a significant test, beyond the noise and by more than the\n"
         "         tolerance, and not explained by the machine's own change in speed\n"
         "  128+N  ended by signal N: 130 Ctrl-C, 129 SIGHUP, 143 SIGTERM, 141 standard output\n"
         "         closed (a pipe whose reader has gone)\n"
         "\n"
         "Fleet: $XDG_CONFIG_HOME/taluvic/fleet.conf (~/.config/taluvic/fleet.conf) holds\n"
         "lines of key = value: url, the fleet's PostgreSQL server as a postgresql:// URL or\n"
         "libpq's key=value words; host, the name this machine's sweeps carry there (default:\n"
         "its host name). The password never goes in the URL: libpq reads it from ~/.pgpass,\n"
         "a service file or PGPASSWORD. With url set, every stored sweep is pushed when it\n"
         "ends, giving up after 5 seconds; a server that is down only warns, and the sweep\n"
         "goes with the next push. A server that is full, starting or stopping is tried\n"
         "again after growing pauses: --push waits up to a minute for it.\n"
         "--push counts the sweeps the server has on its disk. It exits 0 once every stored\n"
         "sweep is on the server, 1 when the server or the store failed or a stored sweep\n"
         "could not be read (what was not sent goes with the next push),\n"
         "2 for a bad URL or fleet.conf.\n";
}
