// SPDX-License-Identifier: Apache-2.0
#include "fleet_query.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "frame_size.h"
#include "result_json.h"
#include "sweep_id.h"
#include "text_table.h"

namespace {

// Whether `sweep` is of `match`'s adapter model, frame size and schedule.
bool OfModel(const TSweepResult& sweep, const TSweepMatch& match) {
  // The four-iterator std::equal compares lengths too, so a schedule that is only the start of the
  // other does not match. The adapter's UUID is left out on purpose of the comparison: two cards
  // of one model count as alike, where Latest asks for the same card.
  return sweep.Adapter.Name == match.AdapterName && sweep.FrameWidth == match.FrameWidth &&
         sweep.FrameHeight == match.FrameHeight &&
         std::equal(sweep.Plan.Schedule().begin(), sweep.Plan.Schedule().end(),
                    match.Schedule.begin(), match.Schedule.end());
}

// A list's columns of sweep s with its host h and adapter a, as SweepLines reads them.
constexpr const char* kLineSelect =
    "SELECT s.id, to_char(coalesce(s.start_time, s.pushed_at) AT TIME ZONE 'UTC', "
    "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), h.name, a.name, s.frame_width, s.frame_height, "
    "s.schedule, s.status FROM sweep s JOIN host h ON h.id = s.host_id "
    "JOIN adapter a ON a.id = s.adapter_id";

// The order of the index sweep_by_time, newest first.
constexpr const char* kNewestFirst = " ORDER BY coalesce(s.start_time, s.pushed_at) DESC, s.id";

// The leaderboard worked out by the server: only its rows come back, never every total.
// The median is the middle total, or the mean of the middle two, of the group's totals in
// order: k counts them in order, n is how many there are.
std::string LeaderboardSql() {
  // With n = 5 both (n + 1) / 2 and (n + 2) / 2 are 3, so avg takes the third total alone; with n
  // = 4 they are 2 and 3, and it takes the mean of those two. The CASE gives NULL for the other
  // rows, which avg passes over. row_number, unlike rank, numbers equal totals apart, so the
  // middle k exists even among ties. The 5 in ORDER BY is the fifth output column, the best total.
  return "SELECT adapter, frame_width, frame_height, test, max(total), "
         "avg(CASE WHEN k IN ((n + 1) / 2, (n + 2) / 2) THEN total END), count(*), "
         "count(DISTINCT host) FROM (SELECT a.name AS adapter, s.frame_width, s.frame_height, "
         "t.name AS test, h.name AS host, t.total_score AS total, row_number() OVER ordered AS k, "
         "count(*) OVER grouped AS n FROM test t JOIN sweep s ON s.id = t.sweep_id "
         "JOIN adapter a ON a.id = s.adapter_id JOIN host h ON h.id = s.host_id "
         "WHERE s.status = 'complete' AND s.schema_version >= " +
         std::to_string(kSameWorkSchemaVersion) +
         " AND t.total_score IS NOT NULL WINDOW grouped AS (PARTITION BY a.name, s.frame_width, "
         "s.frame_height, t.name), ordered AS (grouped ORDER BY t.total_score)) AS totals "
         "GROUP BY adapter, frame_width, frame_height, test "
         "ORDER BY frame_width, frame_height, test, 5 DESC, adapter";
}

// " WHERE ..." for the filter's values, added to `values` as parameters: only those given
// are asked for.
std::string Where(const TSweepFilter& filter, std::vector<TPgValue>& values) {
  // With only Adapter and Status given, this yields " WHERE s.adapter_id IN (... name = $1) AND
  // s.status = $2" and two values. With nothing given it is empty and the query takes every sweep.
  std::string where;
  // The value is pushed before its placeholder is written, so values.size() is its 1-based
  // parameter number. Values travel as parameters and only the fixed texts enter the SQL.
  const auto add = [&](const char* before, const TPgValue& value, const char* after) {
    if (value) {
      values.push_back(value);
      where += (where.empty() ? " WHERE " : " AND ") + std::string(before) + "$" +
               std::to_string(values.size()) + after;
    }
  };
  // IN rather than =, as several host rows may share a name: a machine gets another row when one
  // of its facts, such as the kernel, changes. The same holds for adapters and their drivers.
  add("s.host_id IN (SELECT id FROM host WHERE name = ", filter.Host, ")");
  add("s.adapter_id IN (SELECT id FROM adapter WHERE name = ", filter.Adapter, ")");
  add("s.frame_width = ", PgValue(filter.FrameWidth), "");
  add("s.frame_height = ", PgValue(filter.FrameHeight), "");
  add("s.status = ", filter.Status, "");
  return where;
}

// Reads the first column only, in the order the server gave the rows.
std::vector<std::string> Texts(const TPgResult& rows) {
  std::vector<std::string> texts;
  texts.reserve(rows.Rows());
  for (int row = 0; row < rows.Rows(); ++row) {
    texts.push_back(rows.Text(row, 0));
  }
  return texts;
}

// Expects the width in column 0 and the height in column 1.
std::vector<std::string> Sizes(const TPgResult& rows) {
  std::vector<std::string> sizes;
  sizes.reserve(rows.Rows());
  for (int row = 0; row < rows.Rows(); ++row) {
    sizes.push_back(FrameSizeText(static_cast<int32_t>(rows.Integer(row, 0)),
                                  static_cast<int32_t>(rows.Integer(row, 1))));
  }
  return sizes;
}

// std::from_chars ignores the locale, so the server's decimal point is read the same everywhere.
double Number(const TPgResult& rows, int row, int column) {
  const std::string text = rows.Text(row, column);
  double number = 0.0;
  // Parsing must stop exactly at the end of the text: "12.5x" stops at the x and is refused
  // instead of being read as 12.5.
  if (std::from_chars(text.data(), text.data() + text.size(), number).ptr !=
      text.data() + text.size()) {
    throw TFleetError("the fleet server gave '" + text + "' for a number");
  }
  return number;
}

// The lines of `sweeps` (rows of kLineSelect), each with its tests' totals, read for all
// of them at once.
std::vector<TSweepLine> SweepLines(TPgConnection& connection, const TPgResult& sweeps) {
  // Two statements serve any number of sweeps: the caller's rows, then one lookup of all their
  // tests. A sweep without test rows keeps its place with empty Totals.
  std::vector<TSweepLine> lines;
  std::vector<std::string> ids;
  lines.reserve(sweeps.Rows());
  for (int row = 0; row < sweeps.Rows(); ++row) {
    // The order here is that of kLineSelect's columns; changing one means changing the other.
    lines.push_back({sweeps.Text(row, 0),
                     sweeps.Text(row, 1),
                     sweeps.Text(row, 2),
                     sweeps.Text(row, 3),
                     static_cast<int32_t>(sweeps.Integer(row, 4)),
                     static_cast<int32_t>(sweeps.Integer(row, 5)),
                     LineSchedule(sweeps.Text(row, 6)),
                     sweeps.Text(row, 7),
                     {}});
    ids.push_back(lines.back().Id);
  }
  // Without sweeps there are no tests to ask for, and the second round trip is spared.
  if (ids.empty()) {
    return lines;
  }
  // WITH ORDINALITY numbers the ids in the order they were sent, which ties each test to its line
  // without comparing ids. Sorting by t.position within that keeps a sweep's totals in schedule
  // order.
  const TPgResult tests = connection.Execute(
      "SELECT given.position, t.name, t.total_score FROM unnest($1::uuid[]) WITH ORDINALITY "
      "AS given (id, position) JOIN test t ON t.sweep_id = given.id "
      "ORDER BY given.position, t.position",
      {SweepIdArray(ids)});
  for (int row = 0; row < tests.Rows(); ++row) {
    std::optional<double> total;
    // A NULL total is a test that was not complete when the sweep was added; it stays in the line
    // without a number, so that the tests after it keep their places.
    if (!tests.IsNull(row, 2)) {
      total = Number(tests, row, 2);
    }
    // Ordinality starts at 1 and lines at 0: position 1 belongs to lines[0].
    lines[tests.Integer(row, 0) - 1].Totals.push_back({tests.Text(row, 1), LineTotal(total)});
  }
  return lines;
}

}  // namespace

std::vector<TSweepLine> TFleetQuery::History() {
  return SweepLines(FConnection, FConnection.Execute(std::string(kLineSelect) + kNewestFirst));
}

// Uses the same Where as Page, so the count and the pages speak of the same sweeps. count(*) gives
// one row even when nothing matches, so row 0 can be read without a check.
int64_t TFleetQuery::Count(const TSweepFilter& filter) {
  std::vector<TPgValue> values;
  const std::string sql = "SELECT count(*) FROM sweep s" + Where(filter, values);
  return FConnection.Execute(sql, values).Integer(0, 0);
}

std::vector<TSweepLine> TFleetQuery::Page(const TSweepFilter& filter, int64_t offset,
                                          int32_t limit) {
  std::vector<TPgValue> values;
  // Where must run before the limit and offset are added, as it numbers its placeholders by the
  // size of `values`. The id at the end of kNewestFirst settles equal times; without it the server
  // could order them differently for each page and repeat or miss a sweep.
  std::string sql = kLineSelect + Where(filter, values) + kNewestFirst;
  // The last two values are the limit and then the offset: with one filter value in $1 they become
  // $2 and $3.
  values.insert(values.end(), {PgValue(int64_t{limit}), PgValue(offset)});
  sql +=
      " LIMIT $" + std::to_string(values.size() - 1) + " OFFSET $" + std::to_string(values.size());
  return SweepLines(FConnection, FConnection.Execute(sql, values));
}

// A host or adapter row can exist without a sweep, since TFleetStore::Add writes it in a statement
// of its own before the sweep; EXISTS keeps such names out of choices that would find nothing.
// GROUP BY name merges the rows that differ only in facts or driver.
TSweepFacets TFleetQuery::Facets() {
  return {Texts(FConnection.Execute("SELECT name FROM host h WHERE EXISTS (SELECT 1 FROM sweep s "
                                    "WHERE s.host_id = h.id) GROUP BY name ORDER BY name")),
          Texts(FConnection.Execute("SELECT name FROM adapter a WHERE EXISTS (SELECT 1 FROM sweep "
                                    "s WHERE s.adapter_id = a.id) GROUP BY name ORDER BY name")),
          Sizes(FConnection.Execute(
              "SELECT frame_width, frame_height FROM sweep "
              "GROUP BY frame_width, frame_height ORDER BY frame_width, frame_height")),
          Texts(FConnection.Execute("SELECT DISTINCT status FROM sweep ORDER BY 1"))};
}

std::vector<TLeaderRow> TFleetQuery::Leaderboard() {
  // Takes no parameters: the one value put into the SQL is a number of the program's own.
  const TPgResult rows = FConnection.Execute(LeaderboardSql());
  std::vector<TLeaderRow> leaderboard;
  leaderboard.reserve(rows.Rows());
  for (int row = 0; row < rows.Rows(); ++row) {
    // Read by position from LeaderboardSql: the configuration and test, the best and median
    // totals, then the number of totals and of distinct host names.
    leaderboard.push_back({rows.Text(row, 0), static_cast<int32_t>(rows.Integer(row, 1)),
                           static_cast<int32_t>(rows.Integer(row, 2)), rows.Text(row, 3),
                           Number(rows, row, 4), Number(rows, row, 5),
                           static_cast<int32_t>(rows.Integer(row, 6)),
                           static_cast<int32_t>(rows.Integer(row, 7))});
  }
  return leaderboard;
}

std::optional<THostedSweep> TFleetQuery::Load(const std::string& id) {
  // Checked here because the server would answer a malformed uuid with an error, which would reach
  // the caller as a failure instead of as no such sweep.
  if (!IsSweepId(id)) {
    return std::nullopt;
  }
  const TPgResult sweep = FConnection.Execute(
      "SELECT h.name, s.record FROM sweep s JOIN host h ON h.id = s.host_id WHERE s.id = $1", {id});
  if (sweep.Rows() == 0) {
    return std::nullopt;
  }
  // The record's text is parsed only now, so a bad one throws here while its row still shows in
  // the lists.
  return THostedSweep{sweep.Text(0, 0), FleetRecord(id, sweep.Text(0, 1))};
}

std::optional<std::string> TFleetQuery::Find(const std::string& prefix) {
  // Eight digits are the first group of a UUID.
  if (prefix.size() < 8 || !IsSweepIdPrefix(prefix)) {
    return std::nullopt;
  }
  // The ids that start so lie between the prefix filled with the least and the most digits.
  const std::string least =
      prefix + std::string("00000000-0000-0000-0000-000000000000").substr(prefix.size());
  // Both fillers are cut at the prefix's length, so the dashes stay in place: "1a2b3c4d" gives
  // 1a2b3c4d-0000-0000-0000-000000000000 and 1a2b3c4d-ffff-ffff-ffff-ffffffffffff. The range can
  // use the primary key's index, which a match on the id's text could not.
  const std::string most =
      prefix + std::string("ffffffff-ffff-ffff-ffff-ffffffffffff").substr(prefix.size());
  // Two rows are enough to tell one match from several, so the server need not look further.
  const TPgResult found =
      FConnection.Execute("SELECT id FROM sweep WHERE id BETWEEN $1 AND $2 LIMIT 2", {least, most});
  return found.Rows() == 1 ? std::optional(found.Text(0, 0)) : std::nullopt;
}

std::vector<std::string> TFleetQuery::Latest(const std::optional<TSweepMatch>& match, int32_t count,
                                             const std::optional<std::string>& before,
                                             const std::optional<std::string>& host) {
  // Nothing comes before a sweep that cannot exist. A well-formed id the server does not hold ends
  // the same way, as the EXISTS below then finds no sweep b.
  if (before && !IsSweepId(*before)) {
    return {};
  }
  // Before sweep b in the order of kNewestFirst: older, or as old with a greater id. The
  // settings are read from the record, as the server keeps no column of them; a number
  // there reads back as the double it was written from.
  const bool alike = match && match->Settings;
  // When settings are not asked for, these stay empty and $9 is NULL, which switches the whole
  // settings condition off.
  const TSweepSettings settings = alike ? *match->Settings : TSweepSettings{};
  // One fixed statement serves every mix of arguments: a NULL parameter makes its condition true.
  // The casts tell the server the type of a parameter that may be NULL. With $9 set, IS NOT
  // DISTINCT FROM lets a setting missing from `match` agree only with records that lack it too.
  const TPgResult latest = FConnection.Execute(
      "SELECT s.id FROM sweep s JOIN adapter a ON a.id = s.adapter_id "
      "JOIN host h ON h.id = s.host_id WHERE ($1::text IS NULL OR (a.name = $1 AND "
      "a.uuid = $2::text AND s.frame_width = $3::integer AND s.frame_height = $4::integer AND "
      "s.schedule = $5::text)) AND ($6::text IS NULL OR h.name = $6) AND ($7::uuid IS NULL OR "
      "EXISTS (SELECT 1 FROM sweep b WHERE b.id = $7 AND (coalesce(s.start_time, s.pushed_at) < "
      "coalesce(b.start_time, b.pushed_at) OR (coalesce(s.start_time, s.pushed_at) = "
      "coalesce(b.start_time, b.pushed_at) AND s.id > b.id)))) AND ($9::boolean IS NULL OR "
      "((s.record->>'sampleSeconds')::float8 IS NOT DISTINCT FROM $10::float8 AND "
      "(s.record->>'slowdownPercent')::float8 IS NOT DISTINCT FROM $11::float8 AND "
      "(s.record->>'verified')::boolean IS NOT DISTINCT FROM $12::boolean)) " +
          std::string(kNewestFirst) + " LIMIT $8",
      {match ? TPgValue(match->AdapterName) : std::nullopt,
       match ? TPgValue(match->AdapterUuid) : std::nullopt,
       match ? PgValue(match->FrameWidth) : std::nullopt,
       match ? PgValue(match->FrameHeight) : std::nullopt,
       match ? TPgValue(ScheduleText(match->Schedule)) : std::nullopt, host, before, PgValue(count),
       alike ? TPgValue("true") : std::nullopt,
       settings.SampleSeconds ? PgValue(*settings.SampleSeconds) : std::nullopt,
       settings.SlowdownPercent ? PgValue(*settings.SlowdownPercent) : std::nullopt,
       settings.Verified ? TPgValue(*settings.Verified ? "true" : "false") : std::nullopt});
  std::vector<std::string> ids;
  ids.reserve(latest.Rows());
  for (int row = 0; row < latest.Rows(); ++row) {
    ids.push_back(latest.Text(row, 0));
  }
  return ids;
}

TModelSweeps TFleetQuery::ModelSweeps(const TSweepMatch& match, int32_t schemaVersion,
                                      const std::string& exceptId, int32_t limit) {
  // When `exceptId` is no UUID, $6 is NULL and IS DISTINCT FROM holds for every sweep, so none is
  // left out; with <> the comparison would be NULL and no row would come back.
  const TPgResult found = FConnection.Execute(
      "SELECT s.id, s.record, h.name FROM sweep s JOIN adapter a ON a.id = s.adapter_id "
      "JOIN host h ON h.id = s.host_id WHERE a.name = $1 AND s.frame_width = $2 AND "
      "s.frame_height = $3 AND s.schedule = $4 AND s.schema_version = $5 AND "
      "s.id IS DISTINCT FROM $6::uuid ORDER BY coalesce(s.start_time, s.pushed_at) DESC "
      "LIMIT $7",
      {match.AdapterName, PgValue(match.FrameWidth), PgValue(match.FrameHeight),
       ScheduleText(match.Schedule), PgValue(schemaVersion),
       IsSweepId(exceptId) ? TPgValue(exceptId) : std::nullopt, PgValue(limit)});
  TModelSweeps sweeps;
  std::set<std::string> hosts;
  sweeps.Sweeps.reserve(found.Rows());
  for (int row = 0; row < found.Rows(); ++row) {
    // One machine's bad record must not fail every machine's comparison.
    try {
      TSweepResult sweep = FleetRecord(found.Text(row, 0), found.Text(row, 1));
      // The row was chosen by its columns, but the comparison uses the record, so the record must
      // agree with them. The throw is caught just below and costs this sweep only.
      if (sweep.SchemaVersion != schemaVersion || !OfModel(sweep, match)) {
        throw TFleetError("sweep " + sweep.Id +
                          " on the fleet server has a record of another configuration than its "
                          "row");
      }
      sweeps.Sweeps.push_back(std::move(sweep));
      // Added after the sweep is accepted, so a machine whose records were all skipped does not
      // count.
      hosts.insert(found.Text(row, 2));
    } catch (const TFleetError& error) {
      sweeps.Skipped.emplace_back(error.what());
    }
  }
  // Distinct names, not sweeps: three sweeps from two machines give 2. The limit was applied
  // before records were skipped, so Sweeps may hold fewer than `limit` although more exist.
  sweeps.Hosts = static_cast<int64_t>(hosts.size());
  return sweeps;
}

// Shared by Load, where a bad record fails the call, and ModelSweeps, which catches the error and
// goes on.
TSweepResult FleetRecord(const std::string& id, const std::string& record) {
  TResultRead read = ResultFromJson(record);
  if (!read.Result) {
    throw TFleetError("sweep " + id +
                      " on the fleet server is not a taluvic result: " + read.Error);
  }
  // A record of a version before ids were written has its id only in the key.
  read.Result->Id = id;
  // The caller's id replaces whatever id the record carried, so the result always bears the key it
  // was found under.
  return std::move(*read.Result);
}
