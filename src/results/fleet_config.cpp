// SPDX-License-Identifier: Apache-2.0
#include "fleet_config.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>

namespace {

// Reads a small settings file line by line into url and host, and stops at the first bad line.
// Refused turns that line into an error with no config, so a caller gets either whole settings or
// a message, never half of them. HostName fills in the host when the file is missing or does not
// set it.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string HostName() {
  // The buffer is zeroed and its last byte kept out of the call, so even a cut name ends in a
  // zero.
  char name[HOST_NAME_MAX + 1] = {};
  return gethostname(name, sizeof name - 1) == 0 ? name : "unknown";
}

TFleetConfigRead Refused(const std::string& path, int line, const std::string& what) {
  return {std::nullopt, "'" + path + "' line " + std::to_string(line) + ": " + what};
}

}  // namespace

TFleetConfigRead ReadFleetConfig(const std::string& path) {
  TFleetConfig config;
  std::ifstream file(path);
  if (!file) {
    if (errno != ENOENT) {
      return {std::nullopt, "cannot read '" + path + "': " + std::strerror(errno)};
    }
    config.Host = HostName();
    return {config, ""};
  }
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') {
      continue;
    }
    // Without '=' the whole line becomes the key and the value stays empty, so "url" alone is told
    // it needs a value. When a key comes twice, the last one wins.
    const size_t equals = line.find('=');
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value = equals == std::string::npos ? "" : Trimmed(line.substr(equals + 1));
    if (key != "url" && key != "host") {
      return Refused(path, number, "'" + key + "' is not a setting (url, host)");
    }
    if (value.empty()) {
      return Refused(path, number, key + " needs a value");
    }
    (key == "url" ? config.Url : config.Host) = value;
  }
  if (config.Host.empty()) {
    config.Host = HostName();
  }
  return {config, ""};
}
