// SPDX-License-Identifier: Apache-2.0
#include "leaderboard_sql.h"

#include "sweep_result.h"

std::string LeaderboardSql(const std::string& host, const std::string& hostJoin) {
  // The median is the middle total, or the mean of the middle two, of the group's totals
  // in order: k counts them in order, n is how many there are.
  return "SELECT adapter, frame_width, frame_height, test, max(total), "
         "avg(CASE WHEN k IN ((n + 1) / 2, (n + 2) / 2) THEN total END), count(*), "
         "count(DISTINCT host) FROM (SELECT a.name AS adapter, s.frame_width, s.frame_height, "
         "t.name AS test, " +
         host +
         " AS host, t.total_score AS total, row_number() OVER ordered AS k, "
         "count(*) OVER grouped AS n FROM test t JOIN sweep s ON s.id = t.sweep_id "
         "JOIN adapter a ON a.id = s.adapter_id " +
         hostJoin + " WHERE s.status = 'complete' AND s.schema_version >= " +
         std::to_string(kSameWorkSchemaVersion) +
         " AND t.total_score IS NOT NULL WINDOW grouped AS (PARTITION BY a.name, "
         "s.frame_width, s.frame_height, t.name), ordered AS (grouped ORDER BY t.total_score)) "
         "AS totals GROUP BY adapter, frame_width, frame_height, test "
         "ORDER BY frame_width, frame_height, test, 5 DESC, adapter";
}
