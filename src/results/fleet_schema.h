// SPDX-License-Identifier: Apache-2.0
// The fleet server's tables and their versions. The version is the one row of
// schema_version; migration k takes a server from version k to k + 1 (version 0 is an
// empty database). A migration that adds a table grants it to taluvic_read and
// taluvic_push.
#pragma once

#include "postgres_connection.h"

inline constexpr int kFleetSchemaVersion = 2;

int FleetSchemaVersion(TPgConnection& connection);

// Brings the server to kFleetSchemaVersion in one transaction, one program at a time.
// Throws TFleetError when the server is newer than this program.
void MigrateFleet(TPgConnection& connection);
