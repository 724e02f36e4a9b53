// SPDX-License-Identifier: Apache-2.0
// The fleet's settings of this machine, fleet.conf (results_path.h says where): lines of
// key = value, blank lines and lines starting with # ignored.
//   url   the fleet server, a postgresql:// URL or libpq's key=value words without a
//         password (conninfo_check.h); every sweep is pushed there when it ends
//   host  the name this machine's sweeps carry on the server (default: its host name)
// The file is read as a regular file of a few kilobytes at most (bounded_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// A fleet.conf holds two lines; a few of comments are welcome.
inline constexpr int64_t kMaxFleetConfigBytes = 64 << 10;
// The server keys its hosts by name: a name is at most as long as a domain name may be.
inline constexpr size_t kMaxFleetHostBytes = 253;

struct TFleetConfig {
  std::string Url;   // empty: no fleet
  std::string Host;  // never empty
};

struct TFleetConfigRead {
  std::optional<TFleetConfig> Config;
  std::string Error;  // when Config is empty: the file, the line and what is wrong with it
};

// The settings in `path`; a missing file is no fleet and the machine's host name.
TFleetConfigRead ReadFleetConfig(const std::string& path);

// Why `name` cannot be a host's name on the fleet's server (too long, not UTF-8, a control
// character), or empty.
std::string HostNameProblem(const std::string& name);
