// SPDX-License-Identifier: Apache-2.0
#include "results_path.h"

#include <sys/stat.h>

#include <cstdlib>

#include "file_kind.h"

namespace {

// $<variable>/taluvic/<name>, or ~/<fallback>/taluvic/<name>.
std::string UserPath(const char* variable, const char* fallback, const char* name) {
  // Only an absolute value of the variable is used. With "/data" the store is
  // /data/taluvic/results.sqlite, while "data" is passed over for HOME.
  const char* directory = std::getenv(variable);
  std::string base;
  if (directory != nullptr && directory[0] == '/') {
    base = directory;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    base = std::string(home) + "/" + fallback;
  } else {
    // No path is made up when neither variable helps: the result is empty, which a caller must
    // tell from a path.
    return {};
  }
  return base + "/taluvic/" + name;
}

}  // namespace

std::string DefaultResultsPath() {
  return UserPath("XDG_DATA_HOME", ".local/share", "results.sqlite");
}

std::string FleetConfigPath() {
  return UserPath("XDG_CONFIG_HOME", ".config", "fleet.conf");
}

std::string StorePathProblem(const std::string& path) {
  struct stat status {};
  // Any failed stat counts as no problem here. PathError in results_store.cpp looks again and
  // sorts the errors.
  if (stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) {
    return {};
  }
  return NotRegularFile(path, status.st_mode);
}
