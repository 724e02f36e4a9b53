// SPDX-License-Identifier: Apache-2.0
#include "fleet_config.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <sstream>

#include "bounded_file.h"
#include "conninfo_check.h"
#include "printable_text.h"

namespace {

// Reads the fleet's settings from lines of "key = value" and stops at the first line it refuses,
// naming its number. Each value passes its own check before it is stored, and the refusals never
// repeat a value, which might hold a password. A missing file is no error: the host then falls
// back to the machine's name.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The buffer starts zeroed and its last byte is withheld, so the name stays terminated even if
  // it was cut.
  return gethostname(name, sizeof name - 1) == 0 ? name : "unknown";
}

TFleetConfigRead Refused(const std::string& path, int line, const std::string& what) {
  return {std::nullopt, "'" + path + "' line " + std::to_string(line) + ": " + what};
}

// A key worth repeating in a message: a word. Anything else may be a URL with its
// password, written without the '='.
bool IsWord(const std::string& key) {
  return !key.empty() && key.size() <= 32 &&
         key.find_first_not_of(
             "abcdefghijklmnopqrstuvwxyz_-ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") ==
             std::string::npos;
}

}  // namespace

std::string HostNameProblem(const std::string& name) {
  if (name.size() > kMaxFleetHostBytes) {
    return "host is longer than " + std::to_string(kMaxFleetHostBytes) + " bytes";
  }
  // Printable alters what cannot be shown as it is, so any difference marks a bad name.
  if (Printable(name) != name) {
    return "host has a control character or is not UTF-8 text";
  }
  return {};
}

TFleetConfigRead ReadFleetConfig(const std::string& path) {
  TFleetConfig config;
  const TFileRead file = ReadBoundedFile(path, kMaxFleetConfigBytes, "a fleet.conf");
  if (!file.Bytes) {
    // Only a file that does not exist counts as no settings; one that cannot be read is reported.
    if (file.Errno != ENOENT) {
      return {std::nullopt, file.Error};
    }
    config.Host = HostName();
    return {config, ""};
  }
  std::istringstream lines(*file.Bytes);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    line = Trimmed(line);
    // A '#' opens a comment only at the start of a line; later it is part of the value.
    if (line.empty() || line[0] == '#') {
      continue;
    }
    const size_t equals = line.find('=');
    // Without an '=' the whole line becomes the key. Only the first '=' splits, so a url value of
    // key=value words stays whole.
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value = equals == std::string::npos ? "" : Trimmed(line.substr(equals + 1));
    if (key != "url" && key != "host") {
      return Refused(path, number,
                     (IsWord(key) ? "'" + key + "' is " : std::string("this is ")) +
                         "not a setting (url, host)");
    }
    if (value.empty()) {
      return Refused(path, number, key + " needs a value");
    }
    const std::string problem = key == "url" ? ConninfoProblem(value) : HostNameProblem(value);
    if (!problem.empty()) {
      return Refused(path, number, problem);
    }
    (key == "url" ? config.Url : config.Host) = value;
  }
  if (config.Host.empty()) {
    config.Host = HostName();
  }
  return {config, ""};
}
