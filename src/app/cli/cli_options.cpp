#include "cli_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "frame_limits.h"

namespace {

bool ParseInt(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// "1,2,3": catalogue rows, each once.
bool ParseTests(const std::string& text, std::vector<int32_t>& rows) {
  std::vector<int32_t> parsed;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    int row = 0;
    if (!ParseInt(text.substr(start, comma - start), row) || row < 0 ||
        row >= static_cast<int>(TestInfos.size()) ||
        std::find(parsed.begin(), parsed.end(), row) != parsed.end()) {
      return false;
    }
    parsed.push_back(row);
    start = comma + 1;
  }
  rows = parsed;
  return true;
}

bool ParseSeconds(const std::string& text, double& seconds) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, seconds);
  return ec == std::errc() && ptr == end && std::isfinite(seconds) && seconds > 0.0;
}

std::string BadValue(const std::string& option, const std::string& value,
                     const std::string& expected) {
  return "taluvic-cli: " + option + ": bad value '" + value + "' (expected " + expected +
         "); see taluvic-cli --help";
}

}  // namespace

std::string TCliOptions::SizeText() const {
  return std::to_string(FrameWidth) + "x" + std::to_string(FrameHeight);
}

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
        "a number of seconds greater than 0"}},
  };

  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (arg == "--help" || arg == "-h") {
      options.Help = true;
    } else if (arg == "--version") {
      options.Version = true;
    } else if (arg == "--list-adapters") {
      options.ListAdapters = true;
    } else if (const auto option = valued.find(arg); option != valued.end()) {
      if (k + 1 == args.size()) {
        return {std::nullopt, "taluvic-cli: " + arg + ": missing value (expected " +
                                  option->second.second + "); see taluvic-cli --help"};
      }
      const std::string& value = args[++k];
      if (!option->second.first(value)) {
        return {std::nullopt, BadValue(arg, value, option->second.second)};
      }
    } else {
      return {std::nullopt, "taluvic-cli: unknown option '" + arg + "'; see taluvic-cli --help"};
    }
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
         "  --json FILE           also write the results to FILE as JSON\n"
         "  --tests LIST          catalogue rows to run, in order (default 1,2,3; 0 is Test1)\n"
         "  --sample-seconds S    length of each of the four samples of a run (default 1)\n"
         "  --help                show this help and exit\n"
         "  --version             show the version and exit\n";
}
