// SPDX-License-Identifier: Apache-2.0
// Whether an SQLite database is a results store of ours, told from what reading it shows:
// decided before anything is written, so that a database of another program, or a store
// of a newer taluvic, is never changed.
#pragma once

#include <string>

#include "sqlite_database.h"

// The store's schema version; 0 for an empty database (no table, user_version 0), which is
// ours to make a store of. Throws TStoreError, having only read, when the database is not
// a store of ours (another program's tables, or ours without our user_version) or when it
// is newer than this program.
int OurStoreVersion(TSqliteDatabase& database);
