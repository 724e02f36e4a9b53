// SPDX-License-Identifier: Apache-2.0
// fleet.conf's reader on any file: it is read or refused with one line naming the file, and
// what it reads is a fleet the rest of the program may use and show: a URL without a
// password in any form, a host the server can key.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "conninfo_check.h"
#include "fleet_config.h"

namespace {

// The file each input is written to, one per process, removed at exit.
struct TConfigFile {
  TConfigFile() {
    const char* dir = std::getenv("TMPDIR");
    Path = std::string(dir != nullptr ? dir : "/tmp") + "/taluvic-fleet-conf-fuzz-" +
           std::to_string(getpid()) + ".conf";
  }
  ~TConfigFile() { unlink(Path.c_str()); }
  TConfigFile(const TConfigFile&) = delete;
  TConfigFile& operator=(const TConfigFile&) = delete;

  void Write(const uint8_t* data, size_t size) const {
    FILE* file = std::fopen(Path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
      std::perror(Path.c_str());
      std::abort();
    }
  }

  std::string Path;
};

void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TConfigFile file;
  file.Write(data, size);
  const TFleetConfigRead read = ReadFleetConfig(file.Path);
  if (!read.Config) {
    if (read.Error.find("'" + file.Path + "'") == std::string::npos ||
        read.Error.find('\n') != std::string::npos) {
      Fail("refused without naming the file on one line", read.Error);
    }
    return 0;
  }
  if (!read.Config->Url.empty() && !ConninfoProblem(read.Config->Url).empty()) {
    Fail("read a URL the check refuses", read.Config->Url);
  }
  if (read.Config->Host.empty() || read.Config->Host.size() > kMaxFleetHostBytes ||
      read.Config->Host.find_first_of("\n\r\t\x1b") != std::string::npos) {
    Fail("read a host the server cannot key", read.Config->Host);
  }
  return 0;
}
