// SPDX-License-Identifier: Apache-2.0
#include "fleet_store.h"

#include "fleet_schema.h"
#include "result_json.h"
#include "score_rules.h"
#include "sweep_id.h"
#include "text_table.h"
#include "utc_time.h"

namespace {

// "($2::integer, $3::text, ...), (...)": `rows` rows of parameters of `types`, numbered
// from `first` on.
std::string ValueRows(int rows, const std::vector<const char*>& types, int first) {
  // Two rows of integer and text from 13 on give "($13::integer, $14::text), ($15::integer,
  // $16::text)". The casts are needed because a parameter in a bare VALUES list would be taken as
  // text and not fit the number columns. At least one row is needed, as SQL has no empty VALUES
  // list.
  std::string text;
  for (int row = 0; row < rows; ++row) {
    text += row == 0 ? "(" : ", (";
    for (size_t column = 0; column < types.size(); ++column) {
      text += (column == 0 ? "$" : ", $") + std::to_string(first++) + "::" + types[column];
    }
    text += ")";
  }
  return text;
}

}  // namespace

// The migration comes first, as the other methods rely on its tables; if it throws, there is no
// store to use.
TFleetStore::TFleetStore(const std::string& url, TPgLimits limits) : FConnection(url, limits) {
  MigrateFleet(FConnection);
  // Whatever the server's default: a commit waits for its disk.
  FConnection.Execute("SET synchronous_commit = on");
}

// Sends all ids as one array. The answer keeps their order, and an id given twice and lacking
// comes back twice, so PushSweeps can take the difference in sizes as the number already there.
std::vector<std::string> TFleetStore::Lacking(const std::vector<std::string>& ids) {
  const TPgResult lacking = FConnection.Execute(
      "SELECT given.id FROM unnest($1::uuid[]) WITH ORDINALITY AS given (id, position) "
      "WHERE NOT EXISTS (SELECT 1 FROM sweep WHERE sweep.id = given.id) ORDER BY position",
      {SweepIdArray(ids)});
  std::vector<std::string> result;
  result.reserve(lacking.Rows());
  for (int row = 0; row < lacking.Rows(); ++row) {
    result.push_back(lacking.Text(row, 0));
  }
  return result;
}

// Gives the id of the row with exactly these values, adding it if need be. The select is part of
// the cache's key, which keeps host and adapter rows apart.
int64_t TFleetStore::RowId(const char* select, const char* insert,
                           const std::vector<TPgValue>& values) {
  // Rows are never changed or removed, so an id once known holds.
  const auto known = FRowIds.find({select, values});
  if (known != FRowIds.end()) {
    return known->second;
  }
  // Found at once in the common case; inserted otherwise, unless another program inserted
  // the same row first: then it is there for the second look.
  for (const char* sql : {select, insert, select}) {
    // An insert that meets an existing row does nothing and returns no row, which leads to the
    // second select; a successful one returns the new id.
    const TPgResult found = FConnection.Execute(sql, values);
    if (found.Rows() > 0) {
      return FRowIds[{select, values}] = found.Integer(0, 0);
    }
  }
  throw TFleetError("the fleet server neither has nor adds a host or adapter row");
}

// Missing facts are stored as NULLs. IS NOT DISTINCT FROM matches NULL with NULL, as the table's
// unique key does; with = the select would miss such a row while the key kept the insert from
// adding it, and RowId would throw.
int64_t TFleetStore::HostId(const std::string& hostName, const std::optional<THostFacts>& facts) {
  const THostFacts h = facts.value_or(THostFacts{});
  return RowId(
      "SELECT id FROM host WHERE name = $1 AND processor IS NOT DISTINCT FROM $2 AND "
      "logical_cores IS NOT DISTINCT FROM $3 AND memory_bytes IS NOT DISTINCT FROM $4 AND "
      "os IS NOT DISTINCT FROM $5 AND kernel IS NOT DISTINCT FROM $6",
      "INSERT INTO host (name, processor, logical_cores, memory_bytes, os, kernel) "
      "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT DO NOTHING RETURNING id",
      {hostName, PgValue(h.Processor), PgValue(h.LogicalCores), PgValue(h.MemoryBytes),
       PgValue(h.Os), PgValue(h.Kernel)});
}

// The driver and API versions are part of the row's identity, so a card whose driver was updated
// gets another row and older sweeps keep the one they were measured with.
int64_t TFleetStore::AdapterId(const TAdapterFacts& a) {
  return RowId(
      "SELECT id FROM adapter WHERE name = $1 AND uuid = $2 AND type IS NOT DISTINCT FROM $3 AND "
      "vendor_id IS NOT DISTINCT FROM $4 AND device_id IS NOT DISTINCT FROM $5 AND "
      "driver_name IS NOT DISTINCT FROM $6 AND driver_version IS NOT DISTINCT FROM $7 AND "
      "api_version IS NOT DISTINCT FROM $8",
      "INSERT INTO adapter (name, uuid, type, vendor_id, device_id, driver_name, "
      "driver_version, api_version) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) "
      "ON CONFLICT DO NOTHING RETURNING id",
      {a.Name, a.Uuid, PgValue(AdapterKindText(a.Kind)), PgValue(a.VendorId), PgValue(a.DeviceId),
       PgValue(a.DriverName), PgValue(a.DriverVersion), PgValue(a.ApiVersion)});
}

bool TFleetStore::Add(const TSweepResult& result, const std::string& hostName) {
  // The host and adapter rows must exist before the sweep, which refers to them by foreign key.
  // They are separate statements and remain even when the sweep turns out to be there already.
  const int64_t hostId = HostId(hostName, result.Host);
  const int64_t adapterId = AdapterId(result.Adapter);
  // These twelve are $1 to $12 of the statement below, in the order of its column list. pushed_at
  // is not among them: the server fills in its own clock.
  std::vector<TPgValue> values = {
      result.Id,
      PgValue(hostId),
      PgValue(adapterId),
      PgValue(result.SchemaVersion),
      result.Program,
      result.Version,
      std::string(SweepStatusName(result.Status)),
      result.StartTime ? TPgValue(UtcText(*result.StartTime)) : std::nullopt,
      PgValue(result.FrameWidth),
      PgValue(result.FrameHeight),
      ScheduleText(result.Plan.Schedule()),
      ResultToJson(result)};
  // With twelve values before it this is 13: the first test takes $13 to $17, the second $18 to
  // $22.
  const int firstTest = static_cast<int>(values.size()) + 1;
  for (int32_t p = 0; p < result.Plan.TestCount(); ++p) {
    // An incomplete test still gets its row, with NULL totals, so that positions match the
    // schedule and the leaderboard leaves it out.
    const bool complete = result.TestComplete(p);
    values.insert(values.end(),
                  {PgValue(p), result.Plan.Test(p).Name, PgValue(result.Plan.Schedule()[p]),
                   complete ? PgValue(result.TotalScore(p)) : std::nullopt,
                   complete ? PgValue(RoundScore(result.TotalScore(p))) : std::nullopt});
  }
  // One statement, so one transaction: the sweep and its tests go in together, or the
  // sweep is there already and nothing does. It is sent once, a round trip per sweep.
  const std::string add =
      "WITH added AS (INSERT INTO sweep (id, host_id, adapter_id, schema_version, program, "
      "version, status, start_time, frame_width, frame_height, schedule, record) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) "
      "ON CONFLICT (id) DO NOTHING RETURNING id), "
      "tests AS (INSERT INTO test (sweep_id, position, name, catalogue_row, total_score, "
      "total_rounded) SELECT added.id, given.* FROM added, (VALUES " +
      ValueRows(result.Plan.TestCount(),
                {"integer", "text", "integer", "double precision", "bigint"}, firstTest) +
      ") AS given) SELECT count(*) FROM added";
  // One row in `added` means the sweep was inserted, none that its id was there; then `tests` has
  // nothing to join with and adds nothing either. PostgreSQL runs `tests` although the final
  // SELECT does not read it.
  return FConnection.Execute(add, values).Integer(0, 0) == 1;
}
