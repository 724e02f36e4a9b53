// SPDX-License-Identifier: Apache-2.0
#include "sweep_query.h"

#include "sweep_result.h"

namespace {

constexpr int kBusyTimeoutMs = 10'000;

// The sweeps a filter keeps; its five values are bound as ?1 to ?5, a missing one as NULL.
constexpr const char* kFiltered =
    " FROM sweep s JOIN adapter a ON a.id = s.adapter_id LEFT JOIN host h ON h.id = s.host_id "
    "WHERE (?1 IS NULL OR h.processor = ?1) AND (?2 IS NULL OR a.name = ?2) AND "
    "(?3 IS NULL OR s.frame_width = ?3) AND (?4 IS NULL OR s.frame_height = ?4) AND "
    "(?5 IS NULL OR s.status = ?5)";

void BindFilter(TStatement& statement, const TSweepFilter& filter) {
  statement.Bind(filter.Host).Bind(filter.Adapter).Bind(filter.FrameWidth);
  statement.Bind(filter.FrameHeight).Bind(filter.Status);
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

TSweepQuery::TSweepQuery(const std::string& path) : FDatabase(path) {
  sqlite3_busy_timeout(FDatabase.Handle(), kBusyTimeoutMs);
  FDatabase.Execute("PRAGMA query_only = ON");
}

int64_t TSweepQuery::Count(const TSweepFilter& filter) {
  TStatement count(FDatabase, (std::string("SELECT count(*)") + kFiltered).c_str());
  BindFilter(count, filter);
  count.Step();
  return count.Integer(0);
}

std::vector<TSweepLine> TSweepQuery::Page(const TSweepFilter& filter, int64_t offset,
                                          int32_t limit) {
  TStatement sweeps(FDatabase, (std::string("SELECT s.id, coalesce(s.start_time, s.stored_at), "
                                            "coalesce(h.processor, ''), a.name, s.frame_width, "
                                            "s.frame_height, s.status") +
                                kFiltered + " ORDER BY 2 DESC, s.id DESC LIMIT ?6 OFFSET ?7")
                                   .c_str());
  BindFilter(sweeps, filter);
  sweeps.Bind(limit).Bind(offset);
  TStatement totals(FDatabase,
                    "SELECT name, total_rounded FROM test WHERE sweep_id = ? ORDER BY position");
  std::vector<TSweepLine> lines;
  while (sweeps.Step()) {
    TSweepLine line{sweeps.Integer(0),
                    sweeps.Text(1),
                    sweeps.Text(2),
                    sweeps.Text(3),
                    static_cast<int32_t>(sweeps.Integer(4)),
                    static_cast<int32_t>(sweeps.Integer(5)),
                    sweeps.Text(6),
                    {}};
    totals.Bind(line.Id);
    while (totals.Step()) {
      line.Totals.push_back({totals.Text(0), totals.OptionalInteger(1)});
    }
    totals.Reset();
    lines.push_back(std::move(line));
  }
  return lines;
}

TSweepFacets TSweepQuery::Facets() {
  return {Texts(FDatabase,
                "SELECT DISTINCT processor FROM host WHERE processor <> '' AND id IN "
                "(SELECT host_id FROM sweep) ORDER BY 1"),
          Texts(FDatabase,
                "SELECT DISTINCT name FROM adapter WHERE id IN (SELECT adapter_id FROM sweep) "
                "ORDER BY 1"),
          Texts(FDatabase,
                "SELECT DISTINCT frame_width || 'x' || frame_height FROM sweep "
                "ORDER BY frame_width, frame_height"),
          Texts(FDatabase, "SELECT DISTINCT status FROM sweep ORDER BY 1")};
}

std::vector<TStoredTotal> TSweepQuery::Totals() {
  TStatement totals(FDatabase,
                    "SELECT a.name, s.frame_width, s.frame_height, t.name, "
                    "coalesce(h.processor, ''), t.total_score FROM test t "
                    "JOIN sweep s ON s.id = t.sweep_id JOIN adapter a ON a.id = s.adapter_id "
                    "LEFT JOIN host h ON h.id = s.host_id WHERE s.status = 'complete' AND "
                    "s.schema_version >= ? AND t.total_score IS NOT NULL");
  totals.Bind(kSameWorkSchemaVersion);
  std::vector<TStoredTotal> stored;
  while (totals.Step()) {
    stored.push_back({totals.Text(0), static_cast<int32_t>(totals.Integer(1)),
                      static_cast<int32_t>(totals.Integer(2)), totals.Text(3), totals.Text(4),
                      totals.Double(5)});
  }
  return stored;
}
