// SPDX-License-Identifier: Apache-2.0
#include "conninfo_check.h"

#include <libpq-fe.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Deeper than any conninfo a person writes: a dbname inside a dbname is already odd.
constexpr int kMaxNesting = 4;

// libpq's own test for a dbname it expands: a URL, or words with an '='.
bool IsConnectionString(const std::string& text) {
  return text.starts_with("postgresql://") || text.starts_with("postgres://") ||
         text.find('=') != std::string::npos;
}

struct TParsed {
  bool Secret = false;  // a password or a key's passphrase
  std::optional<std::string> Dbname;
};

// None when libpq cannot read `conninfo`.
std::optional<TParsed> Parse(const std::string& conninfo) {
  char* error = nullptr;
  const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
      PQconninfoParse(conninfo.c_str(), &error), PQconninfoFree);
  PQfreemem(error);
  if (!options) {
    return std::nullopt;
  }
  TParsed parsed;
  for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
    if (!option->val) {
      continue;
    }
    if (std::strcmp(option->keyword, "password") == 0 ||
        std::strcmp(option->keyword, "sslpassword") == 0) {
      parsed.Secret = true;
    } else if (std::strcmp(option->keyword, "dbname") == 0) {
      parsed.Dbname = option->val;
    }
  }
  return parsed;
}

}  // namespace

std::string ConninfoProblem(const std::string& conninfo) {
  std::string text = conninfo;
  for (int depth = 0;; ++depth) {
    if (depth > kMaxNesting) {
      return "the fleet URL nests a database name in a database name more than " +
             std::to_string(kMaxNesting) + " deep";
    }
    const std::optional<TParsed> parsed = Parse(text);
    if (!parsed) {
      return "the fleet URL is neither a postgresql://[user@]host[:port]/database URL nor "
             "libpq's key=value words";
    }
    if (parsed->Secret) {
      return "the fleet URL carries a password; keep it in ~/.pgpass, a service file or "
             "PGPASSWORD, where libpq finds it";
    }
    if (!parsed->Dbname || !IsConnectionString(*parsed->Dbname)) {
      return {};
    }
    text = *parsed->Dbname;
  }
}
