// SPDX-License-Identifier: Apache-2.0
#include "fleet_store.h"

#include <algorithm>
#include <set>

#include "fleet_query.h"
#include "fleet_schema.h"
#include "result_json.h"
#include "score_rules.h"
#include "text_table.h"
#include "utc_time.h"

namespace {

constexpr std::string_view kUuidShape = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";

// Whether `text` is the start of a UUID in lower case.
bool IsSweepIdPrefix(const std::string& text) {
  if (text.size() > kUuidShape.size()) {
    return false;
  }
  for (size_t k = 0; k < text.size(); ++k) {
    const bool digit = (text[k] >= '0' && text[k] <= '9') || (text[k] >= 'a' && text[k] <= 'f');
    if (kUuidShape[k] == '-' ? text[k] != '-' : !digit) {
      return false;
    }
  }
  return true;
}

// "{a,b}": ids as an array the server reads (UUIDs need no quotes).
std::string IdArray(const std::vector<std::string>& ids) {
  std::string text = "{";
  for (const std::string& id : ids) {
    text += (text.size() > 1 ? "," : "") + id;
  }
  return text + "}";
}

// "($2::integer, $3::text, ...), (...)": `rows` rows of parameters of `types`, numbered
// from `first` on.
std::string ValueRows(int rows, const std::vector<const char*>& types, int first) {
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

// Whether `sweep` is of `match`'s adapter model, frame size and schedule.
bool OfModel(const TSweepResult& sweep, const TSweepMatch& match) {
  return sweep.Adapter.Name == match.AdapterName && sweep.FrameWidth == match.FrameWidth &&
         sweep.FrameHeight == match.FrameHeight &&
         std::equal(sweep.Plan.Schedule().begin(), sweep.Plan.Schedule().end(),
                    match.Schedule.begin(), match.Schedule.end());
}

}  // namespace

bool IsSweepId(const std::string& text) {
  return text.size() == kUuidShape.size() && IsSweepIdPrefix(text);
}

TFleetStore::TFleetStore(const std::string& url, TPgLimits limits) : FConnection(url, limits) {
  MigrateFleet(FConnection);
  // A commit need not wait for the server's disk: a sweep the server loses in a crash
  // right after is still in the machine's store, and the next push finds it lacking and
  // sends it again. The server stays whole either way, and Flush says what it keeps.
  FConnection.Execute("SET synchronous_commit = off");
}

void TFleetStore::Flush() {
  // A transaction with an id writes a commit record, and a synchronous commit waits for
  // the server's log up to that record, which holds every commit before it.
  TPgTransaction transaction(FConnection);
  FConnection.Execute("SET LOCAL synchronous_commit = on");
  FConnection.Execute("SELECT txid_current()");
  transaction.Commit();
}

std::vector<std::string> TFleetStore::Lacking(const std::vector<std::string>& ids) {
  const TPgResult lacking = FConnection.Execute(
      "SELECT given.id FROM unnest($1::uuid[]) WITH ORDINALITY AS given (id, position) "
      "WHERE NOT EXISTS (SELECT 1 FROM sweep WHERE sweep.id = given.id) ORDER BY position",
      {IdArray(ids)});
  std::vector<std::string> result;
  result.reserve(lacking.Rows());
  for (int row = 0; row < lacking.Rows(); ++row) {
    result.push_back(lacking.Text(row, 0));
  }
  return result;
}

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
    const TPgResult found = FConnection.Execute(sql, values);
    if (found.Rows() > 0) {
      return FRowIds[{select, values}] = found.Integer(0, 0);
    }
  }
  throw TFleetError("the fleet server neither has nor adds a host or adapter row");
}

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
  const int64_t hostId = HostId(hostName, result.Host);
  const int64_t adapterId = AdapterId(result.Adapter);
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
  const int firstTest = static_cast<int>(values.size()) + 1;
  for (int32_t p = 0; p < result.Plan.TestCount(); ++p) {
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
  return FConnection.Execute(add, values).Integer(0, 0) == 1;
}

std::optional<TSweepResult> TFleetStore::Load(const std::string& id) {
  std::optional<THostedSweep> sweep = TFleetQuery(FConnection).Load(id);
  return sweep ? std::optional(std::move(sweep->Result)) : std::nullopt;
}

std::vector<TSweepLine> TFleetStore::History() {
  return TFleetQuery(FConnection).History();
}

std::optional<std::string> TFleetStore::Find(const std::string& prefix) {
  if (prefix.size() < 8 || !IsSweepIdPrefix(prefix)) {
    return std::nullopt;
  }
  // The ids that start so lie between the prefix filled with the least and the most digits.
  const std::string least =
      prefix + std::string("00000000-0000-0000-0000-000000000000").substr(prefix.size());
  const std::string most =
      prefix + std::string("ffffffff-ffff-ffff-ffff-ffffffffffff").substr(prefix.size());
  const TPgResult found =
      FConnection.Execute("SELECT id FROM sweep WHERE id BETWEEN $1 AND $2 LIMIT 2", {least, most});
  return found.Rows() == 1 ? std::optional(found.Text(0, 0)) : std::nullopt;
}

std::optional<std::string> TFleetStore::Latest(const TSweepMatch& match,
                                               const std::string& hostName) {
  const TPgResult latest = FConnection.Execute(
      "SELECT s.id FROM sweep s JOIN adapter a ON a.id = s.adapter_id "
      "JOIN host h ON h.id = s.host_id WHERE a.name = $1 AND a.uuid = $2 AND "
      "s.frame_width = $3 AND s.frame_height = $4 AND s.schedule = $5 AND "
      "($6 = '' OR h.name = $6) ORDER BY coalesce(s.start_time, s.pushed_at) DESC LIMIT 1",
      {match.AdapterName, match.AdapterUuid, PgValue(match.FrameWidth), PgValue(match.FrameHeight),
       ScheduleText(match.Schedule), hostName});
  return latest.Rows() > 0 ? std::optional(latest.Text(0, 0)) : std::nullopt;
}

TFleetSweeps TFleetStore::ModelSweeps(const TSweepMatch& match, int32_t schemaVersion,
                                      const std::string& exceptId, int32_t limit) {
  const TPgResult found = FConnection.Execute(
      "SELECT s.id, s.record, h.name FROM sweep s JOIN adapter a ON a.id = s.adapter_id "
      "JOIN host h ON h.id = s.host_id WHERE a.name = $1 AND s.frame_width = $2 AND "
      "s.frame_height = $3 AND s.schedule = $4 AND s.schema_version = $5 AND "
      "s.id IS DISTINCT FROM $6::uuid ORDER BY coalesce(s.start_time, s.pushed_at) DESC "
      "LIMIT $7",
      {match.AdapterName, PgValue(match.FrameWidth), PgValue(match.FrameHeight),
       ScheduleText(match.Schedule), PgValue(schemaVersion),
       IsSweepId(exceptId) ? TPgValue(exceptId) : std::nullopt, PgValue(limit)});
  TFleetSweeps sweeps;
  std::set<std::string> hosts;
  sweeps.Sweeps.reserve(found.Rows());
  for (int row = 0; row < found.Rows(); ++row) {
    // One machine's bad record must not fail every machine's comparison.
    try {
      TSweepResult sweep = FleetRecord(found.Text(row, 0), found.Text(row, 1));
      if (sweep.SchemaVersion != schemaVersion || !OfModel(sweep, match)) {
        throw TFleetError("sweep " + sweep.Id +
                          " on the fleet server has a record of another configuration than its "
                          "row");
      }
      sweeps.Sweeps.push_back(std::move(sweep));
      hosts.insert(found.Text(row, 2));
    } catch (const TFleetError& error) {
      sweeps.Skipped.emplace_back(error.what());
    }
  }
  sweeps.Hosts = static_cast<int64_t>(hosts.size());
  return sweeps;
}
