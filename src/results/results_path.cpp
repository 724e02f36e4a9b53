// SPDX-License-Identifier: Apache-2.0
#include "results_path.h"

#include <cstdlib>

std::string DefaultResultsPath() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (dataHome != nullptr && dataHome[0] == '/') {
    base = dataHome;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    base = std::string(home) + "/.local/share";
  } else {
    return {};
  }
  return base + "/taluvic/results.sqlite";
}
