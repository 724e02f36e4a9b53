// SPDX-License-Identifier: Apache-2.0
#include "fleet_schema.h"

#include <array>

namespace {

// A sweep is keyed by its stable id, so that the same sweep sent twice, or from two
// machines, is one row. Its record is kept whole as the result file has it (the
// exchange format, versioned by its own schema number), so the record read back is the
// one sent whatever it carries; beside it, the columns and totals the fleet's history and
// matching read. Hosts are the machines that pushed (by name) and their facts; hosts and
// adapters are shared by every sweep measured on them, one row each even when two
// machines add the same at once (the unique keys count NULLs as equal).
constexpr const char* kVersion1 = R"sql(
CREATE TABLE schema_version (version integer NOT NULL);
INSERT INTO schema_version VALUES (0);
CREATE TABLE host (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  name text NOT NULL,
  processor text,
  logical_cores bigint,
  memory_bytes bigint,
  os text,
  kernel text,
  UNIQUE NULLS NOT DISTINCT (name, processor, logical_cores, memory_bytes, os, kernel)
);
CREATE TABLE adapter (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  name text NOT NULL,
  uuid text NOT NULL,
  type text,
  vendor_id bigint,
  device_id bigint,
  driver_name text,
  driver_version text,
  api_version text,
  UNIQUE NULLS NOT DISTINCT (name, uuid, type, vendor_id, device_id, driver_name,
                             driver_version, api_version)
);
CREATE TABLE sweep (
  id uuid PRIMARY KEY,
  host_id bigint NOT NULL REFERENCES host (id),
  adapter_id bigint NOT NULL REFERENCES adapter (id),
  schema_version integer NOT NULL,
  program text NOT NULL,
  version text NOT NULL,
  status text NOT NULL,
  start_time timestamptz,
  pushed_at timestamptz NOT NULL DEFAULT now(),
  frame_width integer NOT NULL,
  frame_height integer NOT NULL,
  schedule text NOT NULL,
  record json NOT NULL
);
CREATE INDEX sweep_by_shape ON sweep (frame_width, frame_height, schedule, adapter_id);
CREATE INDEX sweep_by_time ON sweep (coalesce(start_time, pushed_at));
CREATE TABLE test (
  sweep_id uuid NOT NULL REFERENCES sweep (id),
  position integer NOT NULL,
  name text NOT NULL,
  catalogue_row integer NOT NULL,
  total_score double precision,
  total_rounded bigint,
  PRIMARY KEY (sweep_id, position)
);
)sql";

// Two roles for the machines and the readers, so that no login of theirs owns the tables:
// taluvic_push adds sweeps, with their hosts and adapters, and reads (a push asks what the
// server lacks, a comparison reads the fleet's sweeps); taluvic_read only reads (the web
// page, the window's and the terminal's fleet history). Neither may change or remove a
// row. The roles are the cluster's, made here when an administrator has not made them
// before, and left to the logins the administrator makes members of them.
constexpr const char* kVersion2 = R"sql(
DO $$
BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'taluvic_read') THEN
    CREATE ROLE taluvic_read NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'taluvic_push') THEN
    CREATE ROLE taluvic_push NOLOGIN;
  END IF;
END
$$;
GRANT SELECT ON schema_version, host, adapter, sweep, test TO taluvic_read;
GRANT taluvic_read TO taluvic_push;
GRANT INSERT ON host, adapter, sweep, test TO taluvic_push;
)sql";

constexpr std::array<const char*, kFleetSchemaVersion> kMigrations = {kVersion1, kVersion2};

// Any fixed number: the lock that lets one program at a time migrate a server.
constexpr const char* kMigrationLock = "7046523145";

}  // namespace

int FleetSchemaVersion(TPgConnection& connection) {
  // The catalogue read as a table, not through to_regclass: that may not yet see a table
  // another program made while this one waited for the migration's lock.
  if (connection
          .Execute("SELECT count(*) FROM pg_catalog.pg_tables WHERE tablename = "
                   "'schema_version' AND schemaname = current_schema()")
          .Integer(0, 0) == 0) {
    return 0;
  }
  const TPgResult version = connection.Execute("SELECT max(version) FROM schema_version");
  return static_cast<int>(version.OptionalInteger(0, 0).value_or(0));
}

void MigrateFleet(TPgConnection& connection) {
  auto newer = [](int version) {
    return TFleetError("the fleet server has schema version " + std::to_string(version) +
                       ", newer than this program's " + std::to_string(kFleetSchemaVersion) +
                       "; use a newer taluvic");
  };
  int version = FleetSchemaVersion(connection);
  if (version == kFleetSchemaVersion) {
    return;
  }
  if (version > kFleetSchemaVersion) {
    throw newer(version);
  }
  TPgTransaction transaction(connection);
  connection.Execute("SELECT pg_advisory_xact_lock($1)", {kMigrationLock});
  // Read again under the lock: another program may have migrated meanwhile.
  version = FleetSchemaVersion(connection);
  if (version > kFleetSchemaVersion) {
    throw newer(version);
  }
  // A login of taluvic_push or taluvic_read may not change the tables: it is told who may.
  const TPgResult may = connection.Execute(
      version == 0 ? "SELECT current_user, has_schema_privilege(current_schema(), 'CREATE')"
                   : "SELECT current_user, has_table_privilege('schema_version', 'UPDATE')");
  if (may.Text(0, 1) != "t") {
    throw TFleetError("the fleet server has schema version " + std::to_string(version) +
                      ", older than this program's " + std::to_string(kFleetSchemaVersion) +
                      ", and " + may.Text(0, 0) +
                      " may not migrate it: a push by the database's owner or a superuser does");
  }
  for (int k = version; k < kFleetSchemaVersion; ++k) {
    connection.Execute(kMigrations[k]);
  }
  connection.Execute("UPDATE schema_version SET version = $1", {PgValue(kFleetSchemaVersion)});
  transaction.Commit();
}
