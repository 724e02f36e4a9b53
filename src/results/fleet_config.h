// SPDX-License-Identifier: Apache-2.0
// The fleet's settings of this machine, fleet.conf (results_path.h says where): lines of
// key = value, blank lines and lines starting with # ignored.
//   url   the fleet server, a postgresql:// URL or libpq's key=value words without a
//         password; every sweep is pushed there when it ends
//   host  the name this machine's sweeps carry on the server (default: its host name)
#pragma once

#include <optional>
#include <string>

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
