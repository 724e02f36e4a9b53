// SPDX-License-Identifier: Apache-2.0
#include "sweep_query.h"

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

}  // namespace

std::vector<TSweepLine> SweepLines(TStatement& sweeps) {
  std::vector<TSweepLine> lines;
  while (sweeps.Step()) {
    // Read as a number: in a store another program altered, the column can hold any text,
    // and every caller takes a local id for a number.
    lines.push_back({std::to_string(sweeps.Integer(0)), sweeps.Text(1), sweeps.Text(2),
                     sweeps.Text(3), static_cast<int32_t>(sweeps.Integer(4)),
                     static_cast<int32_t>(sweeps.Integer(5)), ScheduleRows(sweeps.Text(6)),
                     sweeps.Text(7), LineTotals(sweeps.Text(8))});
  }
  return lines;
}

TSweepQuery::TSweepQuery(const std::string& path) : FDatabase(path) {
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
  // The page's sweeps are chosen first, so that a line's totals are read for them only,
  // not for every sweep a sort or an offset passes.
  TStatement sweeps(FDatabase,
                    (kSweepLineSelect + std::string(" WHERE s.id IN (SELECT s.id FROM sweep s") +
                     Where(filter) + kSweepsNewestFirst + " LIMIT ? OFFSET ?)" + kSweepsNewestFirst)
                        .c_str());
  BindFilter(sweeps, filter);
  sweeps.Bind(limit).Bind(offset);
  return SweepLines(sweeps);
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
          Texts(FDatabase,
                "SELECT frame_width || 'x' || frame_height FROM sweep "
                "GROUP BY frame_width, frame_height ORDER BY frame_width, frame_height"),
          Texts(FDatabase, "SELECT DISTINCT status FROM sweep ORDER BY 1")};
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
