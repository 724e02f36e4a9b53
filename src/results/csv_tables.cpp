// SPDX-License-Identifier: Apache-2.0
#include "csv_tables.h"

#include <set>

#include "comparison_table.h"
#include "frame_size.h"
#include "result_intervals.h"
#include "text_table.h"

namespace {

// Flattens sweeps, histories, comparisons and leaderboards into rows of text cells, the heading
// first. Cells match their heading by position alone, so a column has to be added to both at the
// same place. Values that are absent become empty cells, and quoting is left to CsvText. The words
// of a comparison's verdicts come from the same functions as the terminal's table, so both read
// alike.
std::string Integer(int64_t value) {
  return std::to_string(value);
}

// Low and High are used as a pair: without an interval both cells are empty.
std::string Low(const std::optional<TInterval>& interval) {
  return interval ? CsvNumber(interval->Low) : "";
}

std::string High(const std::optional<TInterval>& interval) {
  return interval ? CsvNumber(interval->High) : "";
}

}  // namespace

TCsvRows SweepCsv(const TSweepResult& sweep) {
  TCsvRows rows = {{"sweep", "adapter", "size", "test", "t", "r", "status", "fps", "fps_low",
                    "fps_high", "other_processes_share", "calibration_steps_per_second",
                    "message"}};
  for (int32_t k = 0; k < sweep.Plan.RunCount(); ++k) {
    const TRunKey key = sweep.Plan.Run(k);
    const TRunResult& run = sweep.Run(key);
    const bool measured = run.Status == TRunStatus::Measured;
    // A run that was not measured gets neither rate nor interval, so whatever its Rate holds
    // cannot be read as a result.
    const std::optional<TInterval> interval = measured ? RunRateInterval(sweep, key) : std::nullopt;
    // The calibration and the other processes' share are written whatever the run's status, as
    // they tell of the machine and not of the rate.
    std::optional<double> calibration;
    if (run.Calibration) {
      calibration = run.Calibration->StepsPerSecond;
    }
    rows.push_back({sweep.Id, sweep.Adapter.Name, sweep.SizeText(),
                    sweep.Plan.Test(key.TestPos).Name, Integer(key.Temporal), Integer(key.Radius),
                    RunStatusName(run.Status), measured ? CsvNumber(run.Rate) : "", Low(interval),
                    High(interval), CsvNumber(OtherShare(run.Evidence)), CsvNumber(calibration),
                    run.Message});
  }
  return rows;
}

TCsvRows HistoryCsv(const std::vector<TSweepLine>& history) {
  // A first pass gathers the names of all tests, since sweeps may have run different ones. The set
  // drops duplicates and sorts, which fixes the order of the columns.
  std::set<std::string> tests;
  for (const TSweepLine& line : history) {
    for (const TLineTotal& total : line.Totals) {
      tests.insert(total.Test);
    }
  }
  TCsvRows rows = {{"id", "date", "host", "adapter", "size", "status", "catalogue_rows"}};
  rows[0].insert(rows[0].end(), tests.begin(), tests.end());
  for (const TSweepLine& line : history) {
    std::vector<std::string> row = {line.Id,
                                    line.Date,
                                    line.Host,
                                    line.Adapter,
                                    FrameSizeText(line.FrameWidth, line.FrameHeight),
                                    line.Status,
                                    ScheduleText(line.Schedule)};
    // Walking the same set as the heading keeps the cells under their names. If one sweep has
    // tests A and B and another only B, the second gets an empty cell under A.
    for (const std::string& test : tests) {
      std::string cell;
      for (const TLineTotal& total : line.Totals) {
        // A test listed without a total leaves the cell empty; were it listed twice, the last
        // total would stand.
        if (total.Test == test && total.Total) {
          cell = Integer(*total.Total);
        }
      }
      row.push_back(cell);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

TCsvRows ComparisonCsv(const TComparison& comparison) {
  TCsvRows rows = {{"test", "t", "r", "baseline_fps", "fps", "ratio", "ratio_low", "ratio_high",
                    "outcome", "verdict"}};
  for (const TRunComparison& run : comparison.Runs) {
    std::optional<TInterval> interval;
    std::string outcome;
    std::string verdict;
    // Without a shown verdict the interval, outcome and verdict are all empty, so the "no samples"
    // of the terminal's table does not appear here.
    if (const TRunVerdict* shown = run.Shown()) {
      interval = shown->RatioInterval;
      outcome = OutcomeName(shown->Outcome);
      verdict = RunVerdictCell(run);
    }
    rows.push_back({run.Test, Integer(run.T), Integer(run.R), CsvNumber(run.BaselineFps),
                    CsvNumber(run.Fps), CsvNumber(run.Ratio), Low(interval), High(interval),
                    outcome, verdict});
  }
  std::optional<TInterval> interval;
  std::string outcome;
  std::string verdict;
  if (comparison.Sweep) {
    interval = comparison.Sweep->Interval;
    outcome = OutcomeName(comparison.Sweep->Outcome);
    verdict = SweepVerdictText(*comparison.Sweep);
  }
  // This row is added even when there is no mean, with its number empty. It has no t or r, and its
  // name stands in the test column, so a reader who groups by test has to set it apart.
  rows.push_back({"geometric mean", "", "", "", "", CsvNumber(comparison.GeometricMean),
                  Low(interval), High(interval), outcome, verdict});
  return rows;
}

TCsvRows LeaderboardCsv(const std::vector<TLeaderRow>& rows) {
  // The rows keep the order they are given in; an empty leaderboard still yields its heading.
  TCsvRows csv = {{"adapter", "size", "test", "best", "median", "sweeps", "hosts"}};
  for (const TLeaderRow& row : rows) {
    csv.push_back({row.Adapter, FrameSizeText(row.FrameWidth, row.FrameHeight), row.Test,
                   CsvNumber(row.Best), CsvNumber(row.Median), Integer(row.Sweeps),
                   Integer(row.Hosts)});
  }
  return csv;
}
