// SPDX-License-Identifier: Apache-2.0
// The results store's tables and their versions. The version is SQLite's user_version;
// migration k takes a store from version k to k + 1 (version 0 is an empty file).
#pragma once

#include <string>

#include "sqlite_database.h"

inline constexpr int kStoreSchemaVersion = 9;

// A random version 4 UUID as an SQL expression: the id of a sweep stored without one.
inline constexpr const char* kRandomUuidSql =
    "lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || "
    "substr(hex(randomblob(2)), 2) || '-' || substr('89ab', 1 + abs(random() % 4), 1) || "
    "substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6)))";

int StoreSchemaVersion(TSqliteDatabase& database);

// Why a store of `version`, newer than this program, is refused.
std::string NewerStoreProblem(int version);

// Brings the store to kStoreSchemaVersion in one transaction. Throws TStoreError when
// the store is newer than this program.
void MigrateStore(TSqliteDatabase& database);
