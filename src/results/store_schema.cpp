// SPDX-License-Identifier: Apache-2.0
#include "store_schema.h"

#include <array>
#include <string>

namespace {

// Hosts and adapters are shared by the sweeps measured on them; a sweep's tests, runs,
// block scores and samples are its own. `position` keeps the order of the result file.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE host (
  id INTEGER PRIMARY KEY,
  processor TEXT,
  logical_cores INTEGER,
  memory_bytes INTEGER,
  os TEXT,
  kernel TEXT
);
CREATE TABLE adapter (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  uuid TEXT NOT NULL,
  type TEXT,
  vendor_id INTEGER,
  device_id INTEGER,
  driver_name TEXT,
  driver_version TEXT,
  api_version TEXT
);
CREATE TABLE sweep (
  id INTEGER PRIMARY KEY,
  host_id INTEGER REFERENCES host (id),
  adapter_id INTEGER NOT NULL REFERENCES adapter (id),
  adapter_index INTEGER,
  schema_version INTEGER NOT NULL,
  program TEXT NOT NULL,
  version TEXT NOT NULL,
  status TEXT NOT NULL,
  error TEXT,
  start_time TEXT,
  stored_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),
  duration_seconds REAL,
  frame_width INTEGER NOT NULL,
  frame_height INTEGER NOT NULL,
  sample_seconds REAL,
  verified INTEGER,
  schedule TEXT NOT NULL
);
CREATE INDEX sweep_by_shape ON sweep (frame_width, frame_height, schedule, adapter_id);
CREATE TABLE test (
  id INTEGER PRIMARY KEY,
  sweep_id INTEGER NOT NULL REFERENCES sweep (id),
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  catalogue_row INTEGER NOT NULL,
  total_score REAL,
  total_rounded INTEGER,
  UNIQUE (sweep_id, position)
);
CREATE TABLE block_score (
  test_id INTEGER NOT NULL REFERENCES test (id),
  t INTEGER NOT NULL,
  score REAL NOT NULL,
  rounded INTEGER NOT NULL,
  PRIMARY KEY (test_id, t)
);
CREATE TABLE run (
  id INTEGER PRIMARY KEY,
  test_id INTEGER NOT NULL REFERENCES test (id),
  position INTEGER NOT NULL,
  r INTEGER NOT NULL,
  t INTEGER NOT NULL,
  status TEXT NOT NULL,
  fps REAL,
  candidates_per_second REAL,
  worst_difference REAL,
  samples_compared INTEGER,
  error TEXT,
  message TEXT,
  UNIQUE (test_id, position)
);
CREATE TABLE sample (
  run_id INTEGER NOT NULL REFERENCES run (id),
  position INTEGER NOT NULL,
  frames INTEGER NOT NULL,
  seconds REAL NOT NULL,
  fps REAL NOT NULL,
  PRIMARY KEY (run_id, position)
);
)sql";

// Each sweep's id, the same wherever it is stored or sent (the sweeps stored before get one
// once migrated). The evidence of a sample is kept only for the samples kept, those of
// measured runs, and so is a run's calibration.
constexpr const char* kVersion2 = R"sql(
ALTER TABLE sweep ADD COLUMN uuid TEXT;
CREATE UNIQUE INDEX sweep_by_uuid ON sweep (uuid);
ALTER TABLE run ADD COLUMN calibration_steps_per_second REAL;
ALTER TABLE run ADD COLUMN calibration_threads INTEGER;
ALTER TABLE run ADD COLUMN calibration_seconds REAL;
CREATE TABLE sample_evidence (
  run_id INTEGER NOT NULL,
  position INTEGER NOT NULL,
  wall_seconds REAL NOT NULL,
  process_cpu_seconds REAL NOT NULL,
  other_cpu_seconds REAL,
  machine_cpu_seconds REAL,
  pressure_stall_seconds REAL,
  PRIMARY KEY (run_id, position),
  FOREIGN KEY (run_id, position) REFERENCES sample (run_id, position)
);
CREATE TABLE processor_clock (
  run_id INTEGER NOT NULL,
  sample_position INTEGER NOT NULL,
  processor INTEGER NOT NULL,
  mhz REAL,
  PRIMARY KEY (run_id, sample_position, processor),
  FOREIGN KEY (run_id, sample_position) REFERENCES sample_evidence (run_id, position)
);
CREATE TABLE sensor_reading (
  run_id INTEGER NOT NULL,
  sample_position INTEGER NOT NULL,
  position INTEGER NOT NULL,
  device TEXT NOT NULL,
  input TEXT NOT NULL,
  kind TEXT NOT NULL,
  value REAL NOT NULL,
  PRIMARY KEY (run_id, sample_position, position),
  FOREIGN KEY (run_id, sample_position) REFERENCES sample_evidence (run_id, position)
);
)sql";

// What a list, a filter and the values a filter takes find without reading every sweep:
// the newest first, the sweeps of a host, of an adapter (with the status and start its
// list filters and orders by), of a status. The leaderboard kept as sweeps are added: per adapter
// model, frame size and test (a leader) its best total and how many sweeps have one, each total,
// ordered for the median, and the hosts (processors) it was measured on. Only complete tests of
// complete sweeps of the same work (result schema 2 on) count; those stored before are counted
// here.
constexpr const char* kVersion3 = R"sql(
CREATE INDEX sweep_by_start ON sweep (coalesce(start_time, stored_at), id);
CREATE INDEX sweep_by_host ON sweep (host_id);
CREATE INDEX sweep_by_adapter ON sweep (adapter_id, status, coalesce(start_time, stored_at), id);
CREATE INDEX sweep_by_status ON sweep (status);
CREATE TABLE leader (
  id INTEGER PRIMARY KEY,
  adapter TEXT NOT NULL,
  frame_width INTEGER NOT NULL,
  frame_height INTEGER NOT NULL,
  test TEXT NOT NULL,
  best REAL NOT NULL,
  sweeps INTEGER NOT NULL,
  UNIQUE (frame_width, frame_height, test, adapter)
);
CREATE TABLE leader_total (
  leader_id INTEGER NOT NULL REFERENCES leader (id),
  total REAL NOT NULL
);
CREATE INDEX leader_total_in_order ON leader_total (leader_id, total);
CREATE TABLE leader_host (
  leader_id INTEGER NOT NULL REFERENCES leader (id),
  host TEXT NOT NULL,
  PRIMARY KEY (leader_id, host)
);
CREATE TEMP VIEW counted AS
  SELECT a.name AS adapter, s.frame_width, s.frame_height, t.name AS test,
         coalesce(h.processor, '') AS host, t.total_score AS total
  FROM test t JOIN sweep s ON s.id = t.sweep_id JOIN adapter a ON a.id = s.adapter_id
  LEFT JOIN host h ON h.id = s.host_id
  WHERE s.status = 'complete' AND s.schema_version >= 2 AND t.total_score IS NOT NULL;
INSERT INTO leader (adapter, frame_width, frame_height, test, best, sweeps)
  SELECT adapter, frame_width, frame_height, test, max(total), count(*) FROM counted
  GROUP BY adapter, frame_width, frame_height, test;
INSERT INTO leader_total (leader_id, total)
  SELECT l.id, c.total FROM counted c JOIN leader l USING (adapter, frame_width, frame_height, test);
INSERT OR IGNORE INTO leader_host (leader_id, host)
  SELECT l.id, c.host FROM counted c JOIN leader l USING (adapter, frame_width, frame_height, test);
DROP VIEW counted;
)sql";

// The calibration's filter speed, beside the integer loop's.
constexpr const char* kVersion4 = R"sql(
ALTER TABLE run ADD COLUMN calibration_filter_candidates_per_second REAL;
)sql";

// The build of the program that measured the sweep.
constexpr const char* kVersion5 = R"sql(
ALTER TABLE sweep ADD COLUMN build TEXT;
)sql";

// TALUVIC_SLOWDOWN's percent, when the sweep was measured under it.
constexpr const char* kVersion6 = R"sql(
ALTER TABLE sweep ADD COLUMN slowdown_percent REAL;
)sql";

// The bands each timed run's draw was split into; a run stored before had one.
constexpr const char* kVersion7 = R"sql(
ALTER TABLE run ADD COLUMN bands INTEGER NOT NULL DEFAULT 1;
)sql";

// Where each sample's time went, from passes timed on the device after it; kept only for
// the samples kept.
constexpr const char* kVersion8 = R"sql(
CREATE TABLE sample_phases (
  run_id INTEGER NOT NULL,
  position INTEGER NOT NULL,
  frames INTEGER NOT NULL,
  wall_seconds REAL NOT NULL,
  upload_seconds REAL NOT NULL,
  filter_seconds REAL NOT NULL,
  read_back_seconds REAL NOT NULL,
  PRIMARY KEY (run_id, position),
  FOREIGN KEY (run_id, position) REFERENCES sample (run_id, position)
);
)sql";

// The adapter's own limits, measured before the sweep's first run: its arithmetic peak, and
// the bandwidths of a test's frame upload and target read-back at the sweep's size (each
// NULL where what was timed took too little of the device's time to be a figure). A sweep
// stored before has none. And the host's clock an adapter's device time can be read against.
constexpr const char* kVersion9 = R"sql(
ALTER TABLE adapter ADD COLUMN host_clock TEXT;
CREATE TABLE sweep_limits (
  sweep_id INTEGER PRIMARY KEY REFERENCES sweep (id),
  candidates_per_second REAL,
  measuring_seconds REAL NOT NULL
);
CREATE TABLE test_limits (
  test_id INTEGER PRIMARY KEY REFERENCES test (id),
  upload_bytes INTEGER NOT NULL,
  read_back_bytes INTEGER NOT NULL,
  upload_bytes_per_second REAL,
  read_back_bytes_per_second REAL
);
)sql";

// The uuid of the sweep measured at the same time on the other adapter of a pair.
constexpr const char* kVersion10 = R"sql(
ALTER TABLE sweep ADD COLUMN versus_uuid TEXT;
)sql";

constexpr std::array<const char*, kStoreSchemaVersion> kMigrations = {
    kVersion1, kVersion2, kVersion3, kVersion4, kVersion5,
    kVersion6, kVersion7, kVersion8, kVersion9, kVersion10};

}  // namespace

std::string NewerStoreProblem(int version) {
  return "the store has schema version " + std::to_string(version) +
         ", newer than this program's " + std::to_string(kStoreSchemaVersion) +
         "; use a newer taluvic or another --results-db";
}

int StoreSchemaVersion(TSqliteDatabase& database) {
  TStatement version(database, "PRAGMA user_version");
  version.Step();
  return static_cast<int>(version.Integer(0));
}

void MigrateStore(TSqliteDatabase& database) {
  if (StoreSchemaVersion(database) == kStoreSchemaVersion) {
    return;
  }
  // Read again under the write lock: another process may have migrated meanwhile.
  TWriteTransaction transaction(database);
  const int version = StoreSchemaVersion(database);
  if (version > kStoreSchemaVersion) {
    throw TStoreError(NewerStoreProblem(version));
  }
  for (int k = version; k < kStoreSchemaVersion; ++k) {
    database.Execute(kMigrations[k]);
  }
  // Sweeps stored before the store kept ids.
  database.Execute(std::string("UPDATE sweep SET uuid = ") + kRandomUuidSql +
                   " WHERE uuid IS NULL");
  database.Execute("PRAGMA user_version = " + std::to_string(kStoreSchemaVersion));
  transaction.Commit();
}
