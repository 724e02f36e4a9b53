// SPDX-License-Identifier: Apache-2.0
#include "history_table.h"

#include "text_table.h"

namespace {

// "2026-12-15T08:10:00Z" as "2026-12-15 08:10".
std::string Minutes(const std::string& date) {
  return date.size() >= 16 ? date.substr(0, 10) + " " + date.substr(11, 5) : date;
}

std::string Totals(const THistoryEntry& entry) {
  std::string text;
  for (const std::optional<int64_t>& total : entry.Totals) {
    std::string cell = "-";
    if (total) {
      cell =
          *total < 100'000 ? std::to_string(*total) : std::to_string((*total + 500) / 1000) + "k";
    }
    text += (text.empty() ? "" : " ") + cell;
  }
  return text;
}

}  // namespace

std::vector<std::string> HistoryLines(const std::vector<THistoryEntry>& history, size_t width) {
  if (history.empty()) {
    return {"No sweep is stored yet."};
  }
  std::vector<std::vector<std::string>> rows = {
      {"ID", "Date (UTC)", "Size", "Tests", "Status", "Totals"}};
  for (const THistoryEntry& entry : history) {
    rows.push_back({std::to_string(entry.Id), Minutes(entry.Date),
                    std::to_string(entry.FrameWidth) + "x" + std::to_string(entry.FrameHeight),
                    ScheduleText(entry.Schedule), entry.Status, Totals(entry)});
  }
  const std::vector<std::string> figures =
      TableLines(rows, {true, false, false, false, false, false});
  // The adapter line starts under the date.
  const size_t indent = figures[0].find("Date");
  const std::string margin(indent, ' ');
  std::vector<std::string> lines = {figures[0], margin + "Adapter"};
  for (size_t k = 0; k < history.size(); ++k) {
    lines.push_back(figures[k + 1]);
    lines.push_back(margin + Shortened(history[k].Adapter, width - indent));
  }
  return lines;
}
