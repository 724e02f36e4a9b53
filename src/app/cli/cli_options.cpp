// SPDX-License-Identifier: Apache-2.0
#include "cli_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "bench_thread.h"
#include "frame_limits.h"
#include "text_table.h"

namespace {

bool ParseInt(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// "1,2,3": catalogue rows, each once.
bool ParseTests(const std::string& text, std::vector<int32_t>& rows) {
  const std::optional<std::vector<int64_t>> parsed = ParseScheduleText(text);
  if (!parsed || parsed->empty()) {
    return false;
  }
  std::vector<int32_t> tests;
  for (const int64_t row : *parsed) {
    if (row < 0 || row >= static_cast<int64_t>(TestInfos.size()) ||
        std::find(tests.begin(), tests.end(), row) != tests.end()) {
      return false;
    }
    tests.push_back(static_cast<int32_t>(row));
  }
  rows = tests;
  return true;
}

bool ParseSeconds(const std::string& text, double& seconds) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, seconds);
  return ec == std::errc() && ptr == end && seconds > 0.0 && seconds <= kMaxSampleSeconds;
}

bool ParsePercent(const std::string& text, double& percent) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, percent);
  return ec == std::errc() && ptr == end && std::isfinite(percent) && percent >= 0.0 &&
         percent < 100.0;
}

bool ParseRepeat(const std::string& text, int32_t& repeat) {
  int value = 0;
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
  id = value;
  return ec == std::errc() && ptr == end && value >= 1;
}

// What --push reads besides its URL: it measures, compares and writes nothing.
constexpr std::array kPushOptions = {"--push", "--results-db"};

// Options that only make sense with others, or not together; empty when all is well.
// `given`: the options on the command line, in order.
std::string Inconsistency(const TCliOptions& options, const std::vector<std::string>& given) {
  const std::string help = "; see taluvic-cli --help";
  if (options.Push) {
    for (const std::string& option : given) {
      if (std::find(kPushOptions.begin(), kPushOptions.end(), option) == kPushOptions.end()) {
        std::string refusal =
            "taluvic-cli: --push: sends the stored sweeps and does nothing else; ";
        refusal += option;
        refusal += " does not go with it";
        return refusal + help;
      }
    }
  }
  if (options.Export && options.JsonFile.empty()) {
    return "taluvic-cli: --export: needs --json FILE to write the sweep to" + help;
  }
  if (!options.Against.empty() && options.Compare.empty()) {
    return "taluvic-cli: --against: needs --compare BASELINE" + help;
  }
  if (options.Fleet && !options.History && options.Compare.empty()) {
    return "taluvic-cli: --fleet: goes with --history or --compare" + help;
  }
  if (options.Compare == "median" && !options.Fleet) {
    return "taluvic-cli: --compare median: the fleet's median; give --fleet" + help;
  }
  if (!options.Host.empty() && !options.Fleet) {
    return "taluvic-cli: --host: goes with --history --fleet or --compare last --fleet" + help;
  }
  const int commands = int{options.History} + int{options.Export.has_value()} +
                       int{!options.Against.empty()} + int{options.ListAdapters} +
                       int{options.Push};
  if (commands > 1) {
    return "taluvic-cli: --history, --export, --compare with --against, --list-adapters and "
           "--push each do one thing: give one of them" +
           help;
  }
  if (options.Repeat > 1 && commands > 0) {
    return "taluvic-cli: --repeat: repeats a sweep; --history, --export, --compare with "
           "--against and --list-adapters measure nothing" +
           help;
  }
  if (options.Repeat > 1 && !options.JsonFile.empty()) {
    return "taluvic-cli: --repeat: --json FILE holds one sweep; the store keeps every one "
           "(see --export)" +
           help;
  }
  return {};
}

std::string BadValue(const std::string& option, const std::string& value,
                     const std::string& expected) {
  return "taluvic-cli: " + option + ": bad value '" + value + "' (expected " + expected +
         "); see taluvic-cli --help";
}

}  // namespace

TCliParse ParseCliOptions(const std::vector<std::string>& args) {
  TCliOptions options;
  // Options that take a value: how to apply it, and what a good value looks like.
  using TSetter = std::function<bool(const std::string&)>;
  const std::map<std::string, std::pair<TSetter, std::string>> valued = {
      {"--size",
       {[&](const std::string& v) {
          return ParseFrameSize(v, options.FrameWidth, options.FrameHeight);
        },
        "WxH with both sides at least 1, e.g. 720x480 or 1440x1080"}},
      {"--adapter",
       {[&](const std::string& v) {
          options.Adapter = v;
          return !v.empty();
        },
        "an adapter index or a device UUID, see --list-adapters"}},
      {"--json",
       {[&](const std::string& v) {
          options.JsonFile = v;
          return !v.empty();
        },
        "a file name"}},
      {"--tests",
       {[&](const std::string& v) { return ParseTests(v, options.Tests); },
        "catalogue rows 0 to 3, comma-separated, each once, e.g. 1,2,3"}},
      {"--sample-seconds",
       {[&](const std::string& v) { return ParseSeconds(v, options.SampleSeconds); },
        "a number of seconds greater than 0, at most 3600"}},
      {"--results-db",
       {[&](const std::string& v) {
          options.ResultsDb = v;
          return !v.empty();
        },
        "a file name"}},
      {"--export",
       {[&](const std::string& v) { return ParseId(v, options.Export); },
        "a stored sweep's id, see --history"}},
      {"--compare",
       {[&](const std::string& v) {
          options.Compare = v;
          return !v.empty();
        },
        "a JSON result file, a stored sweep's id, last, history or median"}},
      {"--against",
       {[&](const std::string& v) {
          options.Against = v;
          return !v.empty() && v != "history" && v != "median";
        },
        "a JSON result file, a stored sweep's id, or last"}},
      {"--host",
       {[&](const std::string& v) {
          options.Host = v;
          return !v.empty();
        },
        "a host name, see --history --fleet"}},
      {"--tolerance",
       {[&](const std::string& v) { return ParsePercent(v, options.TolerancePercent); },
        "a percentage from 0 to below 100"}},
      {"--repeat",
       {[&](const std::string& v) { return ParseRepeat(v, options.Repeat); },
        "a number of sweeps from 1 to " + std::to_string(kMaxRepeat)}},
  };

  std::vector<std::string> given;
  for (size_t k = 0; k < args.size(); ++k) {
    // "--size=64x32" is "--size 64x32", as the other programs take it.
    std::string arg = args[k];
    std::optional<std::string> attached;
    if (const size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
      attached = arg.substr(equals + 1);
      arg.resize(equals);
      if (arg != "--push" && arg != "--fleet" && !valued.contains(arg)) {
        return {std::nullopt, "taluvic-cli: " + arg + " takes no value; see taluvic-cli --help"};
      }
    }
    given.push_back(arg);
    if (arg == "--help" || arg == "-h") {
      options.Help = true;
    } else if (arg == "--version") {
      options.Version = true;
    } else if (arg == "--list-adapters") {
      options.ListAdapters = true;
    } else if (arg == "--history") {
      options.History = true;
    } else if (arg == "--no-store") {
      options.NoStore = true;
    } else if (arg == "--no-verify") {
      options.Verify = false;
    } else if (arg == "--push" || arg == "--fleet") {
      (arg == "--push" ? options.Push : options.Fleet) = true;
      // The URL is optional; no URL starts with a dash.
      if (attached) {
        options.FleetUrl = *attached;
      } else if (k + 1 < args.size() && !args[k + 1].starts_with("-")) {
        options.FleetUrl = args[++k];
      }
    } else if (const auto option = valued.find(arg); option != valued.end()) {
      if (!attached && k + 1 == args.size()) {
        return {std::nullopt, "taluvic-cli: " + arg + ": missing value (expected " +
                                  option->second.second + "); see taluvic-cli --help"};
      }
      const std::string value = attached ? *attached : args[++k];
      if (!option->second.first(value)) {
        return {std::nullopt, BadValue(arg, value, option->second.second)};
      }
    } else {
      return {std::nullopt, "taluvic-cli: unknown option '" + arg + "'; see taluvic-cli --help"};
    }
  }
  if (std::string error = Inconsistency(options, given); !error.empty()) {
    return {std::nullopt, error};
  }
  return {options, ""};
}

std::string CliUsage() {
  return "Usage: taluvic-cli [options]\n"
         "Measures the NL-means kernel sweep on a graphics adapter and prints the report.\n"
         "\n"
         "  --size WxH            frame size (default 720x480; 1440x1080 is the other preset)\n"
         "  --adapter N|UUID      adapter index or device UUID (default 0)\n"
         "  --list-adapters       list the adapters and exit\n"
         "  --json FILE           also write the results to FILE as JSON, whole after every run\n"
         "                        (a regular file or a new one; it keeps its mode)\n"
         "  --tests LIST          catalogue rows to run, in order (default 1,2,3; 0 is Test1)\n"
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
         "                        stored sweeps of this configuration when at least 5 are\n"
         "                        stored, else from the samples and a floor\n"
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
