// SPDX-License-Identifier: Apache-2.0
#include "sweep_query.h"

#include <algorithm>

#include "frame_size.h"
#include "text_table.h"

namespace {

constexpr int kBusyTimeoutMs = 10'000;

// " WHERE ..." for the filter's values, each a parameter bound by BindFilter; only those
// given are asked for, so that each is found by its index. The status is checked row by
// row: a status keeps most sweeps, and the unary plus keeps the planner from taking them
// all by the index of statuses (there for the facet) rather than by a better one.
std::string Where(const TSweepFilter& filter) {
  std::string where;
  const auto add = [&](bool given, const char* condition) {
    if (given) {
      where += (where.empty() ? " WHERE " : " AND ") + std::string(condition);
    }
  };
  add(filter.Host.has_value(), "s.host_id IN (SELECT id FROM host WHERE processor = ?)");
  add(filter.Adapter.has_value(), "s.adapter_id IN (SELECT id FROM adapter WHERE name = ?)");
  add(filter.FrameWidth.has_value(), "s.frame_width = ? AND s.frame_height = ?");
  add(filter.Status.has_value(), "+s.status = ?");
  return where;
}

void BindFilter(TStatement& statement, const TSweepFilter& filter) {
  if (filter.Host) {
    statement.Bind(*filter.Host);
  }
  if (filter.Adapter) {
    statement.Bind(*filter.Adapter);
  }
  if (filter.FrameWidth) {
    statement.Bind(*filter.FrameWidth).Bind(filter.FrameHeight.value_or(0));
  }
  if (filter.Status) {
    statement.Bind(*filter.Status);
  }
}

std::vector<std::string> Texts(TSqliteDatabase& database, const char* sql) {
  TStatement rows(database, sql);
  std::vector<std::string> texts;
  while (rows.Step()) {
    texts.push_back(rows.Text(0));
  }
  return texts;
}

std::vector<std::string> Sizes(TSqliteDatabase& database) {
  TStatement rows(database,
                  "SELECT frame_width, frame_height FROM sweep "
                  "GROUP BY frame_width, frame_height ORDER BY frame_width, frame_height");
  std::vector<std::string> sizes;
  while (rows.Step()) {
    sizes.push_back(FrameSizeText(static_cast<int32_t>(rows.Integer(0)),
                                  static_cast<int32_t>(rows.Integer(1))));
  }
  return sizes;
}

}  // namespace

std::vector<TSweepLine> SweepLines(TSqliteDatabase& database, TStatement& sweeps) {
  TStatement tests(database,
                   "SELECT name, total_score FROM test WHERE sweep_id = ? ORDER BY position");
  std::vector<TSweepLine> lines;
  while (sweeps.Step()) {
    // Read as a number: in a store another program altered, the column can hold any text,
    // and every caller takes a local id for a number.
    const int64_t id = sweeps.Integer(0);
    TSweepLine& line = lines.emplace_back(TSweepLine{std::to_string(id),
                                                     sweeps.Text(1),
                                                     sweeps.Text(2),
                                                     sweeps.Text(3),
                                                     static_cast<int32_t>(sweeps.Integer(4)),
                                                     static_cast<int32_t>(sweeps.Integer(5)),
                                                     LineSchedule(sweeps.Text(6)),
                                                     sweeps.Text(7),
                                                     {},
                                                     sweeps.OptionalDouble(8)});
    tests.Bind(id);
    while (tests.Step()) {
      line.Totals.push_back({tests.Text(0), LineTotal(tests.OptionalDouble(1))});
    }
    tests.Reset();
  }
  return lines;
}

TSweepQuery::TSweepQuery(const std::string& path, TOpenMode mode) : FDatabase(path, mode) {
  sqlite3_busy_timeout(FDatabase.Handle(), kBusyTimeoutMs);
  FDatabase.Execute("PRAGMA query_only = ON");
}

int64_t TSweepQuery::Count(const TSweepFilter& filter) {
  TStatement count(FDatabase, ("SELECT count(*) FROM sweep s" + Where(filter)).c_str());
  BindFilter(count, filter);
  count.Step();
  return count.Integer(0);
}

std::vector<TSweepLine> TSweepQuery::Page(const TSweepFilter& filter, int64_t offset,
                                          int32_t limit) {
  // The page's sweeps are chosen first, so that the sort and the offset pass over ids only.
  TStatement sweeps(FDatabase,
                    (kSweepLineSelect + std::string(" WHERE s.id IN (SELECT s.id FROM sweep s") +
                     Where(filter) + kSweepsNewestFirst + " LIMIT ? OFFSET ?)" + kSweepsNewestFirst)
                        .c_str());
  BindFilter(sweeps, filter);
  sweeps.Bind(limit).Bind(offset);
  return SweepLines(FDatabase, sweeps);
}

TSweepFacets TSweepQuery::Facets() {
  // Hosts and adapters each looked up in the sweeps' index of them; the sizes read from
  // the index by shape and the statuses from the index by status, never the table.
  return {Texts(FDatabase,
                "SELECT DISTINCT processor FROM host WHERE processor <> '' AND EXISTS "
                "(SELECT 1 FROM sweep WHERE host_id = host.id) ORDER BY 1"),
          Texts(FDatabase,
                "SELECT DISTINCT name FROM adapter WHERE EXISTS "
                "(SELECT 1 FROM sweep WHERE adapter_id = adapter.id) ORDER BY 1"),
          Sizes(FDatabase), Texts(FDatabase, "SELECT DISTINCT status FROM sweep ORDER BY 1")};
}

std::vector<TLeaderRow> TSweepQuery::Leaderboard() {
  // Read from the leaderboard the store keeps: a row per leader, and its median the middle
  // total (or the mean of the middle two), found along the index of its totals in order.
  TStatement rows(FDatabase,
                  "SELECT id, adapter, frame_width, frame_height, test, best, sweeps, "
                  "(SELECT count(*) FROM leader_host WHERE leader_id = leader.id) FROM leader "
                  "ORDER BY frame_width, frame_height, test, best DESC, adapter");
  TStatement median(FDatabase,
                    "SELECT avg(total) FROM (SELECT total FROM leader_total WHERE leader_id = ? "
                    "ORDER BY total LIMIT ? OFFSET ?)");
  std::vector<TLeaderRow> leaderboard;
  while (rows.Step()) {
    const int64_t sweeps = rows.Integer(6);
    median.Bind(rows.Integer(0)).Bind(2 - sweeps % 2).Bind((sweeps - 1) / 2).Step();
    leaderboard.push_back({rows.Text(1), static_cast<int32_t>(rows.Integer(2)),
                           static_cast<int32_t>(rows.Integer(3)), rows.Text(4), rows.Double(5),
                           median.Double(0), static_cast<int32_t>(sweeps),
                           static_cast<int32_t>(rows.Integer(7))});
    median.Reset();
  }
  return leaderboard;
}

bool TSweepQuery::Has(int64_t id) {
  TStatement sweep(FDatabase, "SELECT 1 FROM sweep WHERE id = ?");
  sweep.Bind(id);
  return sweep.Step();
}

std::vector<int64_t> TSweepQuery::Latest(const std::optional<TSweepMatch>& match, int32_t count,
                                         std::optional<int64_t> before,
                                         const std::optional<std::string>& host) {
  // Along the ids, newest first, as far as the first `count` that match: the sweeps a
  // history asks for are most often the newest.
  TStatement latest(FDatabase,
                    "SELECT s.id FROM sweep s JOIN adapter a ON a.id = s.adapter_id "
                    "WHERE (?1 IS NULL OR (a.name = ?1 AND a.uuid = ?2 AND s.frame_width = ?3 AND "
                    "s.frame_height = ?4 AND s.schedule = ?5)) AND (?6 IS NULL OR s.id < ?6) AND "
                    "(?7 IS NULL OR s.host_id IN (SELECT id FROM host WHERE processor = ?7)) "
                    "AND (?9 IS NULL OR (s.sample_seconds IS ?10 AND s.slowdown_percent IS ?11 "
                    "AND s.verified IS ?12)) ORDER BY s.id DESC LIMIT ?8");
  if (match) {
    latest.Bind(match->AdapterName).Bind(match->AdapterUuid).Bind(match->FrameWidth);
    latest.Bind(match->FrameHeight).Bind(ScheduleText(match->Schedule));
  } else {
    latest.BindNull().BindNull().BindNull().BindNull().BindNull();
  }
  latest.Bind(before).Bind(host).Bind(count);
  const std::optional<TSweepSettings> settings = match ? match->Settings : std::nullopt;
  if (settings) {
    latest.Bind(int64_t{1}).Bind(settings->SampleSeconds).Bind(settings->SlowdownPercent);
    latest.Bind(settings->Verified ? std::optional<int64_t>(*settings->Verified) : std::nullopt);
  } else {
    latest.BindNull().BindNull().BindNull().BindNull();
  }
  std::vector<int64_t> ids;
  while (latest.Step()) {
    ids.push_back(latest.Integer(0));
  }
  return ids;
}

std::vector<int64_t> TSweepQuery::ModelSweepIds(const TSweepMatch& match, int32_t schemaVersion,
                                                std::optional<int64_t> exceptId, int32_t limit,
                                                int64_t& hosts) {
  TStatement found(FDatabase,
                   "SELECT s.id, s.host_id FROM sweep s JOIN adapter a ON a.id = s.adapter_id "
                   "WHERE a.name = ? AND s.frame_width = ? AND s.frame_height = ? AND "
                   "s.schedule = ? AND s.schema_version = ? AND s.id IS NOT ? "
                   "ORDER BY s.id DESC LIMIT ?");
  found.Bind(match.AdapterName).Bind(match.FrameWidth).Bind(match.FrameHeight);
  found.Bind(ScheduleText(match.Schedule)).Bind(schemaVersion).Bind(exceptId).Bind(limit);
  std::vector<int64_t> ids;
  std::vector<std::optional<int64_t>> hostIds;
  while (found.Step()) {
    ids.push_back(found.Integer(0));
    hostIds.push_back(found.OptionalInteger(1));
  }
  std::sort(hostIds.begin(), hostIds.end());
  hosts = std::unique(hostIds.begin(), hostIds.end()) - hostIds.begin();
  return ids;
}
