// SPDX-License-Identifier: Apache-2.0
#include "json_endpoints.h"

#include <QJsonArray>

#include "comparison_table.h"
#include "limits_summary.h"
#include "result_json.h"

namespace {

// Builds the JSON form of each page's data as Qt objects. The helpers at the top turn one optional
// value, interval, phase split, verdict or filter into JSON, and the functions below them loop
// over a page struct and put the pieces together. An optional figure that is not known becomes
// null rather than losing its key, so a reader can tell "not known" from zero. Nothing is kept
// between calls and the arguments are only read, so the functions may run in any order.
QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Numbers of each type go through double, so a whole number beyond 2^53 would lose its last
// digits. A string that is present but empty stays "", and only an absent one becomes null.
template <typename T>
QJsonValue Optional(const std::optional<T>& value) {
  // Must be decided at compile time: a plain if would also compile the cast to double for
  // std::string, which does not exist.
  if constexpr (std::is_same_v<T, std::string>) {
    return value ? QJsonValue(Text(*value)) : QJsonValue();
  } else {
    return value ? QJsonValue(static_cast<double>(*value)) : QJsonValue();
  }
}

// A plain TInterval converts to the optional by itself, which is how VerdictJson passes its
// intervals.
QJsonValue IntervalJson(const std::optional<TInterval>& interval) {
  return interval ? QJsonValue(QJsonObject{{"low", interval->Low}, {"high", interval->High}})
                  : QJsonValue();
}

// Seconds a frame.
QJsonValue PhasesJson(const std::optional<TFramePhases>& phases) {
  // Null, not an object of zeros, which would read as phases that took no time.
  if (!phases) {
    return QJsonValue();
  }
  return QJsonObject{{"frames", phases->Frames},
                     {"uploadSeconds", phases->Upload},
                     {"filterSeconds", phases->Filter},
                     {"readBackSeconds", phases->ReadBack},
                     {"hostSeconds", phases->Host}};
}

// A verdict's outcome, words and intervals: the ratio's, and the band of ratios its noise
// spans `noiseWidths` standard deviations either way, which a change must leave as well as
// the tolerance.
QJsonObject VerdictJson(TOutcome outcome, const std::string& words, const TInterval& interval,
                        const TNoise& noise, double noiseWidths) {
  // The band lies around a ratio of 1, where nothing changed, and is even in ratio, not in
  // difference: a band of 1.25 is written as 0.8 to 1.25, since 1 / 1.25 = 0.8.
  const double band = NoiseBand(noise, noiseWidths);
  return {{"outcome", OutcomeName(outcome)},
          {"words", Text(words)},
          {"interval", IntervalJson(interval)},
          {"noiseBand", IntervalJson(TInterval{1.0 / band, band})}};
}

// A null member means that the filter does not restrict that field.
QJsonObject FilterJson(const TSweepFilter& filter) {
  return {{"host", Optional(filter.Host)},
          {"adapter", Optional(filter.Adapter)},
          {"width", Optional(filter.FrameWidth)},
          {"height", Optional(filter.FrameHeight)},
          {"status", Optional(filter.Status)}};
}

}  // namespace

// The list's facets are not written; they are the choices of the HTML form.
QJsonObject SweepListJson(const TSweepList& list) {
  QJsonArray sweeps;
  for (const TSweepLine& line : list.Lines) {
    QJsonArray totals;
    // A test without a total keeps its entry, with null, so a line's tests can still be read from
    // it.
    for (const TLineTotal& total : line.Totals) {
      totals.append(QJsonObject{{"test", Text(total.Test)}, {"total", Optional(total.Total)}});
    }
    sweeps.append(QJsonObject{{"id", Text(line.Id)},
                              {"date", Text(line.Date)},
                              {"host", Text(line.Host)},
                              {"adapter", Text(line.Adapter)},
                              {"width", line.FrameWidth},
                              {"height", line.FrameHeight},
                              {"status", Text(line.Status)},
                              {"totals", totals},
                              {"peakCandidatesPerSecond", Optional(line.PeakCandidatesPerSecond)}});
  }
  // The casts settle which QJsonValue constructor is meant: where int64_t is long and Qt's qint64
  // is long long, the bare value would be ambiguous. Counts stay exact up to 2^53.
  return {{"filter", FilterJson(list.Filter)},
          {"hostsAreMachines", list.NamesMachines},
          {"page", static_cast<double>(list.Page)},
          {"pageCount", static_cast<double>(list.PageCount)},
          {"pageSize", kSweepsPerPage},
          {"total", static_cast<double>(list.Total)},
          {"sweeps", sweeps}};
}

// "runs" follows page.Figures and so holds the measured runs alone; "result" carries the sweep's
// whole record beside it.
QJsonObject SweepPageJson(const TSweepPage& page) {
  QJsonArray runs;
  for (const TRunFigures& figures : page.Figures) {
    // TestPos is a position in this sweep's own plan, so the name has to come from the plan of the
    // same result.
    runs.append(QJsonObject{{"test", page.Result.Plan.Test(figures.Key.TestPos).Name.c_str()},
                            {"t", figures.Key.Temporal},
                            {"r", figures.Key.Radius},
                            {"interval", IntervalJson(figures.Interval)},
                            {"otherShare", Optional(figures.OtherShare)},
                            {"stepsPerSecond", Optional(figures.StepsPerSecond)},
                            {"phases", PhasesJson(figures.Phases)},
                            {"limitShares", Text(figures.LimitShares)}});
  }
  return {{"id", Text(page.Id)},
          {"host", Text(page.Host)},
          {"result", ResultJsonObject(page.Result)},
          {"runs", runs},
          {"limitShares", Text(LimitSharesLine(page.Result))}};
}

// The object has two shapes: the two ids and the problem alone, or these and the comparison's own
// keys.
QJsonObject ComparisonJson(const TComparisonPage& page) {
  QJsonObject json{{"baseline", Optional(page.BaselineId)},
                   {"current", Optional(page.CurrentId)},
                   {"problem", page.Problem.empty() ? QJsonValue() : Text(page.Problem)}};
  // Reached both when no sweeps were asked for, where "problem" is null too, and when the two do
  // not compare. A reader must expect "runs" and the keys after it to be absent.
  if (!page.Comparison) {
    return json;
  }
  // The comparison judges by the rules' own widths of the noise; only the tolerance is the
  // user's.
  const TVerdictRules rules;
  QJsonArray runs;
  for (const TRunComparison& run : page.Comparison->Runs) {
    // Null when the run has no verdict to show, so each use below tests it first.
    const TRunVerdict* verdict = run.Shown();
    // A default QJsonValue is null, and stays so for a run without a verdict.
    QJsonValue verdictJson;
    if (verdict) {
      // The words come from the function that fills the HTML table's verdict column, so both forms
      // of the page say the same.
      QJsonObject judged = VerdictJson(verdict->Outcome, RunVerdictCell(run),
                                       verdict->RatioInterval, verdict->Noise, rules.NoiseWidths);
      // The ratio the interval is of: the filter's device time as a rate when the verdict
      // rests on it alone.
      judged["ratio"] = verdict->Ratio;
      judged["basis"] = VerdictBasisCell(run);
      verdictJson = judged;
    }
    // "slower" is a plain boolean, false also for a run that was not judged; only "verdict" tells
    // the two cases apart. The "ratio" here is the run's own and may differ from the one inside
    // the verdict.
    runs.append(QJsonObject{{"test", Text(run.Test)},
                            {"t", run.T},
                            {"r", run.R},
                            {"baselineFps", Optional(run.BaselineFps)},
                            {"fps", Optional(run.Fps)},
                            {"ratio", Optional(run.Ratio)},
                            {"slower", verdict && verdict->Outcome == TOutcome::Slower},
                            {"verdict", verdictJson}});
  }
  const std::optional<TSweepVerdict>& sweep = page.Comparison->Sweep;
  QJsonArray lines;
  for (const std::string& line : page.Lines) {
    lines.append(Text(line));
  }
  json["tolerancePercent"] = page.Comparison->TolerancePercent;
  json["geometricMean"] = Optional(page.Comparison->GeometricMean);
  // The sweep's verdict has its own noise width, SweepNoiseWidths, not the one its runs are judged
  // by.
  json["sweepVerdict"] =
      sweep ? QJsonValue(VerdictJson(sweep->Outcome, SweepVerdictText(*sweep), sweep->Interval,
                                     sweep->Noise, rules.SweepNoiseWidths))
            : QJsonValue();
  json["slowerCount"] = page.Comparison->SlowerCount;
  json["runs"] = runs;
  json["lines"] = lines;
  return json;
}

// Rows are written flat, in the leaderboard's order and without a rank, so a reader that groups
// them must keep that order. Best and median are not rounded here, while the HTML table rounds
// them.
QJsonObject LeaderboardJson(const TLeaderboard& leaderboard) {
  QJsonArray rows;
  for (const TLeaderRow& row : leaderboard.Rows) {
    rows.append(QJsonObject{{"adapter", Text(row.Adapter)},
                            {"width", row.FrameWidth},
                            {"height", row.FrameHeight},
                            {"test", Text(row.Test)},
                            {"best", row.Best},
                            {"median", row.Median},
                            {"sweeps", row.Sweeps},
                            {"hosts", row.Hosts}});
  }
  return {{"hostsAreMachines", leaderboard.NamesMachines}, {"rows", rows}};
}

// Each run's arrays are parallel to "sweeps": entry i of fps, intervals and slower belongs to
// sweep i.
QJsonObject TrendJson(const TTrend& trend) {
  QJsonArray sweeps;
  for (const TTrendSweep& sweep : trend.Sweeps) {
    sweeps.append(QJsonObject{{"id", Text(sweep.Id)},
                              {"date", Text(sweep.Date)},
                              {"baseline", Optional(sweep.Baseline)},
                              {"slowerCount", sweep.SlowerCount}});
  }
  QJsonArray tests;
  for (const TTrendTest& test : trend.Tests) {
    QJsonArray runs;
    for (const TTrendRun& run : test.Runs) {
      QJsonArray fps;
      QJsonArray intervals;
      QJsonArray slower;
      // The length of Fps bounds all three reads, so Intervals and Slower must be as long. TrendOf
      // makes them so, one entry per sweep.
      for (size_t i = 0; i < run.Fps.size(); ++i) {
        fps.append(Optional(run.Fps[i]));
        intervals.append(IntervalJson(run.Intervals[i]));
        // An element of std::vector<bool> may be a proxy object; the cast makes it a real bool for
        // the JSON.
        slower.append(static_cast<bool>(run.Slower[i]));
      }
      runs.append(QJsonObject{{"t", run.Temporal},
                              {"r", run.Radius},
                              {"fps", fps},
                              {"intervals", intervals},
                              {"slower", slower}});
    }
    tests.append(QJsonObject{{"name", Text(test.Name)}, {"runs", runs}});
  }
  return {{"filter", FilterJson(trend.Filter)}, {"sweeps", sweeps}, {"tests", tests}};
}

// The status is repeated in the body, so the text explains itself without the response's headers.
QJsonObject ProblemJson(const TPageProblem& problem) {
  return {{"status", problem.Status}, {"error", Text(problem.Message)}};
}
