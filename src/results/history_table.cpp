// SPDX-License-Identifier: Apache-2.0
#include "history_table.h"

#include <algorithm>

#include "catalogue/test_catalogue.h"
#include "catalogue/test_names.h"
#include "frame_size.h"
#include "printable_text.h"
#include "text_table.h"

namespace {

// "2026-12-15T08:10:00Z" as "2026-12-15 08:10".
std::string Minutes(const std::string& date) {
  // The check for 16 characters keeps both cuts inside the string, so a shorter date is returned
  // as it came. The second cut starts at 11 to skip the "T" at index 10.
  return date.size() >= 16 ? date.substr(0, 10) + " " + date.substr(11, 5) : date;
}

// Gives one cell per test, in the order of `totals`. A test without a total still takes its place
// as "-", so the cells after it don't shift.
std::string TotalsText(const std::vector<TLineTotal>& totals) {
  std::string text;
  for (const TLineTotal& test : totals) {
    std::string cell = "-";
    if (const std::optional<int64_t>& total = test.Total) {
      // The added 500 rounds to the nearest thousand: 99999 stays "99999", 123456 becomes "123k"
      // and 123500 becomes "124k".
      cell =
          *total < 100'000 ? std::to_string(*total) : std::to_string((*total + 500) / 1000) + "k";
    }
    text += (text.empty() ? "" : " ") + cell;
  }
  return text;
}

// "Test2,Test3,Test4 (rows 1,2,3) on <adapter>": the tests as --tests takes them, by name
// or by catalogue row; a schedule with a row this catalogue lacks has only its rows.
std::string SecondLine(const TSweepLine& entry) {
  std::string adapter = Printable(entry.Adapter);
  if (entry.Schedule.empty()) {
    return adapter;
  }
  const bool named = std::all_of(entry.Schedule.begin(), entry.Schedule.end(), [](int32_t row) {
    return row >= 0 && row < static_cast<int32_t>(TestInfos.size());
  });
  const std::string rows =
      (entry.Schedule.size() == 1 ? "row " : "rows ") + ScheduleText(entry.Schedule);
  return (named ? TestNamesText(entry.Schedule) + " (" + rows + ")" : rows) + " on " + adapter;
}

// `rows` (a heading and a row per sweep) with each sweep's tests and adapter under its line.
std::vector<std::string> WithSecondLines(const std::vector<std::vector<std::string>>& rows,
                                         const std::vector<bool>& right,
                                         const std::vector<TSweepLine>& history, size_t width) {
  const std::vector<std::string> figures = TableLines(rows, right);
  // The second line starts under the date.
  const size_t indent = figures[0].find("Date");
  const std::string margin(indent, ' ');
  std::vector<std::string> lines = {figures[0], margin + "Tests (catalogue rows) on adapter"};
  for (size_t k = 0; k < history.size(); ++k) {
    lines.push_back(figures[k + 1]);
    lines.push_back(margin + Shortened(SecondLine(history[k]), width - indent));
  }
  return lines;
}

}  // namespace

std::vector<std::string> HistoryLines(const std::vector<TSweepLine>& history, size_t width) {
  if (history.empty()) {
    return {"No sweep is stored yet."};
  }
  std::vector<std::vector<std::string>> rows = {{"ID", "Date (UTC)", "Size", "Status", "Totals"}};
  for (const TSweepLine& entry : history) {
    rows.push_back({entry.Id, Minutes(entry.Date),
                    FrameSizeText(entry.FrameWidth, entry.FrameHeight), Printable(entry.Status),
                    TotalsText(entry.Totals)});
  }
  return WithSecondLines(rows, {true, false, false, false, false}, history, width);
}

std::vector<std::string> FleetHistoryLines(const std::vector<TSweepLine>& history, size_t width) {
  if (history.empty()) {
    return {"No sweep is on the fleet's server yet."};
  }
  std::vector<std::vector<std::string>> rows = {
      {"ID", "Date (UTC)", "Host", "Size", "Status", "Totals"}};
  for (const TSweepLine& entry : history) {
    // Names from other machines, which may hold a terminal's escape sequences.
    rows.push_back({Printable(entry.Id.substr(0, 8)), Minutes(Printable(entry.Date)),
                    Shortened(Printable(entry.Host), 16),
                    FrameSizeText(entry.FrameWidth, entry.FrameHeight), Printable(entry.Status),
                    TotalsText(entry.Totals)});
  }
  return WithSecondLines(rows, {false, false, false, false, false, false}, history, width);
}
