// SPDX-License-Identifier: Apache-2.0
// The result file's reader on any bytes: it must refuse with words or give a record, and a
// record it gives must be one the writer writes and the reader reads back as the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "result_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TResultRead read = ResultFromJson({reinterpret_cast<const char*>(data), size});
  if (!read.Result) {
    if (read.Error.empty()) {
      std::fprintf(stderr, "refused without a reason\n");
      std::abort();
    }
    return 0;
  }
  const std::string written = ResultToJson(*read.Result);
  const TResultRead again = ResultFromJson(written);
  if (!again.Result || !(*again.Result == *read.Result)) {
    std::fprintf(stderr, "not read back as written: %s\n%s\n", again.Error.c_str(),
                 written.c_str());
    std::abort();
  }
  return 0;
}
