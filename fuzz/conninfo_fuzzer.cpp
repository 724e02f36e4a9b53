// SPDX-License-Identifier: Apache-2.0
// The conninfo check on any text: it never crashes or leaks, never repeats what it was
// given, and what it lets through carries no password at any depth libpq reads one from.
#include <libpq-fe.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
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

// `conninfo` as the dbname of words, `depth` times over, quoted as libpq reads it.
std::string Nested(std::string conninfo, int depth) {
  for (int k = 0; k < depth; ++k) {
    std::string quoted;
    for (const char c : conninfo) {
      if (c == '\'' || c == '\\') {
        quoted += '\\';
      }
      quoted += c;
    }
    conninfo = "dbname='" + quoted + "'";
  }
  return conninfo;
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
  // Each refusal is one of a few fixed lines, so none can repeat what it was given.
  static const std::set<std::string> kRefusals = {
      ConninfoProblem("password=p"), ConninfoProblem("host=h password"),
      ConninfoProblem(Nested("host=h dbname=x", kDepth))};
  if (!problem.empty() && kRefusals.count(problem) == 0) {
    std::fprintf(stderr, "refused with words of its own: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
