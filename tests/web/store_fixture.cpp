// SPDX-License-Identifier: Apache-2.0
// store_fixture STORE FILE [ADAPTER [PROCESSOR]]: adds the result FILE to the results
// STORE, under another adapter name and host processor when given, and prints its id. The
// web tests build their stores of machines they do not have with it.
#include <cstdio>
#include <string>

#include "read_result_file.h"
#include "results_store.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fputs("usage: store_fixture STORE FILE [ADAPTER [PROCESSOR]]\n", stderr);
    return 2;
  }
  TResultRead read = ReadResultFile(argv[2]);
  if (!read.Result) {
    std::fprintf(stderr, "store_fixture: %s\n", read.Error.c_str());
    return 1;
  }
  if (argc > 3) {
    read.Result->Adapter.Name = argv[3];
  }
  if (argc > 4) {
    if (!read.Result->Host) {
      read.Result->Host.emplace();
    }
    read.Result->Host->Processor = argv[4];
  }
  try {
    std::printf("%lld\n", static_cast<long long>(TResultsStore(argv[1]).Add(*read.Result)));
  } catch (const TStoreError& error) {
    std::fprintf(stderr, "store_fixture: %s\n", error.what());
    return 1;
  }
  return 0;
}
