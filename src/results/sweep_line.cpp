// SPDX-License-Identifier: Apache-2.0
#include "sweep_line.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <charconv>
#include <utility>

// Turns two text columns of a stored sweep back into lists without failing on text that does not
// parse. A bad schedule row still takes its place as -1, and JSON that cannot be read gives no
// totals.
std::vector<int32_t> ScheduleRows(const std::string& text) {
  std::vector<int32_t> rows;
  for (size_t start = 0; start < text.size();) {
    const size_t comma = std::min(text.find(',', start), text.size());
    int32_t row = 0;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + comma, row);
    // The whole row must be a number, hence the check of end: "1,2x,,3" gives 1, -1, -1, 3.
    rows.push_back(error == std::errc() && end == text.data() + comma ? row : -1);
    start = comma + 1;
  }
  return rows;
}

std::vector<TLineTotal> LineTotals(const std::string& json) {
  std::vector<std::pair<int64_t, TLineTotal>> placed;
  for (const QJsonValue value : QJsonDocument::fromJson(QByteArray::fromStdString(json)).array()) {
    const QJsonArray test = value.toArray();
    const QJsonValue total = test.at(2);
    placed.push_back({test.at(0).toInteger(),
                      {test.at(1).toString().toStdString(),
                       total.isDouble() ? std::optional(total.toInteger()) : std::nullopt}});
  }
  // The position serves only for this sort and is dropped below.
  std::sort(placed.begin(), placed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TLineTotal> totals;
  totals.reserve(placed.size());
  for (auto& [position, total] : placed) {
    totals.push_back(std::move(total));
  }
  return totals;
}
