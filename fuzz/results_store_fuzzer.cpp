// SPDX-License-Identifier: Apache-2.0
// The results store's reader on any file: every sweep it lists is loaded or refused with
// words, and nothing may crash, leak or overflow, whatever the file and its tables hold.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "local_view.h"
#include "sweep_match.h"

namespace {

// The file each input is written to, one per process, removed at exit.
struct TStoreFile {
  TStoreFile() {
    const char* dir = std::getenv("TMPDIR");
    Path = std::string(dir != nullptr ? dir : "/tmp") + "/taluvic-store-fuzz-" +
           std::to_string(getpid()) + ".sqlite";
  }
  ~TStoreFile() {
    unlink(Path.c_str());
    RemoveJournals();
  }
  // A reader of a WAL database makes its WAL and index beside it; a new input starts
  // without those of the last.
  void RemoveJournals() const {
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      unlink((Path + suffix).c_str());
    }
  }
  TStoreFile(const TStoreFile&) = delete;
  TStoreFile& operator=(const TStoreFile&) = delete;

  void Write(const uint8_t* data, size_t size) const {
    RemoveJournals();
    FILE* file = std::fopen(Path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
      std::perror(Path.c_str());
      std::abort();
    }
  }

  std::string Path;
};

void ExpectWords(const TStoreError& error) {
  if (error.what()[0] == '\0') {
    std::fprintf(stderr, "refused without a reason\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TStoreFile file;
  file.Write(data, size);
  try {
    TLocalView view(file.Path, TStoreAccess::Read);
    for (const TSweepLine& line : view.History()) {
      try {
        if (const std::optional<THostedSweep> sweep = view.Sweep(line.Id)) {
          view.Latest(MatchOf(sweep->Result), 1, line.Id);
        }
      } catch (const TStoreError& error) {
        ExpectWords(error);
      }
    }
    view.Latest(std::nullopt, 1);
  } catch (const TStoreError& error) {
    ExpectWords(error);
  }
  return 0;
}
