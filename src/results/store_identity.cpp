// SPDX-License-Identifier: Apache-2.0
#include "store_identity.h"

#include <algorithm>
#include <array>
#include <set>

#include "store_schema.h"

namespace {

// Every version of the store has these tables.
constexpr std::array<const char*, 7> kOurTables = {"adapter", "block_score", "host", "run",
                                                   "sample",  "sweep",       "test"};

}  // namespace

int OurStoreVersion(TSqliteDatabase& database) {
  // One snapshot of both: a store another program makes meanwhile is seen whole or not
  // at all. A failure leaves the transaction to the connection's close.
  database.Execute("BEGIN");
  std::set<std::string> tables;
  {
    TStatement names(database, "SELECT name FROM sqlite_schema WHERE type = 'table'");
    while (names.Step()) {
      tables.insert(names.Text(0));
    }
  }
  const int version = StoreSchemaVersion(database);
  database.Execute("COMMIT");
  if (version == 0 && tables.empty()) {
    return 0;
  }
  const bool ourTables = std::all_of(kOurTables.begin(), kOurTables.end(),
                                     [&](const char* table) { return tables.contains(table); });
  if (version <= 0 || !ourTables) {
    throw TStoreError(
        "it is another program's SQLite database, not a taluvic results store; it is left as "
        "it was");
  }
  if (version > kStoreSchemaVersion) {
    throw TStoreError(NewerStoreProblem(version));
  }
  return version;
}
