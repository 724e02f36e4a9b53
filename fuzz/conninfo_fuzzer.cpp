// SPDX-License-Identifier: Apache-2.0
// The conninfo check on any text: it never crashes or leaks, never repeats what it was
// given, and what it lets through carries no password at any depth libpq reads one from.
#include <libpq-fe.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "conninfo_check.h"

namespace {

constexpr int kDepth = 8;

// Whether libpq finds a password in `conninfo` or in the dbname it would expand, to
// `depth` levels: found independently of the check, by walking every option.
bool HasPassword(const std::string& conninfo, int depth) {
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), nullptr);
  if (options == nullptr) {
    return false;
  }
  bool found = false;
  for (const PQconninfoOption* option = options; option->keyword; ++option) {
    if (option->val == nullptr) {
      continue;
    }
    found = found || std::strstr(option->keyword, "password") != nullptr;
    if (depth > 0 && std::strcmp(option->keyword, "dbname") == 0) {
      found = found || HasPassword(option->val, depth - 1);
    }
  }
  PQconninfoFree(options);
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string conninfo(reinterpret_cast<const char*>(data), size);
  if (conninfo.find('\0') != std::string::npos) {
    return 0;  // no C string holds it
  }
  const std::string problem = ConninfoProblem(conninfo);
  if (problem.empty() && HasPassword(conninfo, kDepth)) {
    std::fprintf(stderr, "let a password through: %s\n", conninfo.c_str());
    std::abort();
  }
  if (!problem.empty() && (problem.find('\n') != std::string::npos ||
                           (conninfo.size() >= 8 && problem.find(conninfo) != std::string::npos))) {
    std::fprintf(stderr, "refused with words that repeat it: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
