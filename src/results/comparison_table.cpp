// SPDX-License-Identifier: Apache-2.0
#include "comparison_table.h"

#include <algorithm>
#include <cmath>

#include "report_format.h"
#include "text_table.h"
#include "utc_time.h"

namespace {

// Turns a finished TComparison into text and judges nothing itself. ComparisonLines gathers the
// table as rows of cells, has TableLines align them, then appends sentences on the sweep's mean,
// its noise and what could have been detected. SlowdownLine boils the same comparison down to one
// line and shares the wording of runs, percents and phases with it. The helpers keep no state and
// return pieces of a sentence, so the joining spaces and punctuation sit in the strings passed
// between them.
std::string RunName(const TRunComparison& run) {
  return RunText(run.R, run.T);
}

// A missing value shows as "-", which keeps it apart from a measured 0; columns that do not apply
// to a row are given "" instead.
std::string Number(const std::optional<double>& value, int decimals) {
  return value ? FixedNumber(*value, decimals) : "-";
}

// Takes a percent, not a fraction. Trailing zeros go first and then a bare point: 2.50 gives
// "2.5%", 3.00 becomes "3." and then "3%". The point stops the erasing, so 10.00 keeps the zero of
// its 10.
std::string Percent(double percent) {
  std::string text = FixedNumber(percent, 2);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') {
    text.pop_back();
  }
  return text + "%";
}

// Takes a fraction, unlike Percent, and rounds to the nearest whole percent: 0.126 gives "13%".
std::string WholePercent(double fraction) {
  return std::to_string(static_cast<int>(std::lround(100.0 * fraction))) + "%";
}

// "the read-back took N% longer, the filter the same", "the upload took N% less time; the
// filter, the read-back and the host the same": a phase the same when it moved by less than
// the tolerance.
std::string PhaseWords(const TComparison& comparison) {
  std::vector<std::string> changed;
  std::vector<std::string> same;
  for (const TPhaseChange& change : comparison.Phases) {
    const std::string name = std::string("the ") + PhaseName(change.Phase);
    // The tolerance is in percent and the ratio lies around 1, hence the division. With a
    // tolerance of 5, a ratio of 1.04 is the same, 1.06 "took 6% longer" and 0.90 "took 10% less
    // time". The comparison is strict, so a change of exactly the tolerance counts as changed.
    if (std::abs(change.Ratio - 1.0) < comparison.TolerancePercent / 100.0) {
      same.push_back(name);
    } else {
      changed.push_back(name + " took " + WholePercent(std::abs(change.Ratio - 1.0)) +
                        (change.Ratio > 1.0 ? " longer" : " less time"));
    }
  }
  std::string text;
  for (const std::string& part : changed) {
    text += (text.empty() ? "" : ", ") + part;
  }
  // "; " sets a list of phases the same apart from the changes.
  if (!same.empty()) {
    // A single unchanged phase follows after a comma; two or more hold commas or an "and" of their
    // own, so a semicolon is needed. Without changes the list opens the text and gets no
    // separator.
    text += text.empty() ? "" : same.size() > 1 ? "; " : ", ";
  }
  for (size_t k = 0; k < same.size(); ++k) {
    // For three names the joiners are none, ", " and " and ". The test for k == 0 comes first, so
    // a lone name, which is also the last, gets no "and".
    text += (k == 0 ? "" : k + 1 == same.size() ? " and " : ", ") + same[k];
  }
  return same.empty() ? text : text + " the same";
}

// "Geometric mean of the N ratios: R (90% interval L-H): within noise", the
// phases' change after the verdict.
std::string SweepLine(const std::string& what, const TComparison& comparison,
                      const std::optional<double>& geometricMean,
                      const std::optional<TSweepVerdict>& sweep) {
  // The mean is read unchecked, so the caller must have one: ComparisonLines returns before this
  // call when the comparison has none.
  std::string line = "Geometric mean of the " + std::to_string(comparison.RatioCount) + " " + what +
                     ": " + FixedNumber(*geometricMean, 3);
  if (sweep) {
    line += " (90% interval " + IntervalText(sweep->Interval, 3) + "): " + SweepVerdictText(*sweep);
  }
  return line;
}

std::string Counted(int32_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Date and minute of a sweep's start: "2027-01-04 08:10".
std::string When(std::chrono::system_clock::time_point start) {
  // Cuts by position: UtcText has to start with a ten-character date, one separator and then the
  // time. For a text shorter than 11 characters the second substr would throw.
  const std::string text = UtcText(start);
  return text.substr(0, 10) + " " + text.substr(11, 5);
}

// What the history left out, or kept though busy: "a step on 2027-01-04 09:00 left out the 4
// sweeps before it; 3 busy sweeps left out".
std::string LeftOut(const TLearnedHistory& history) {
  // Each of the three remarks stands on its own and any of them may be absent. With none the
  // result is empty, which NoiseLine takes as the sign to drop its brackets or separator.
  std::vector<std::string> parts;
  if (history.BeforeStep > 0) {
    parts.push_back("a step" + (history.Step ? " on " + When(*history.Step) : "") +
                    " left out the " + Counted(history.BeforeStep, "sweep", "sweeps") +
                    " before it");
  }
  if (history.Busier > 0) {
    // When the compared sweeps were busy themselves, "busy" would not tell the left out ones from
    // them, so the words say busier than these two.
    parts.push_back(history.BusyPair
                        ? Counted(history.Busier, "sweep", "sweeps") +
                              " busier than these two left out"
                        : Counted(history.Busier, "busy sweep", "busy sweeps") + " left out");
  }
  if (history.BusyKept > 0) {
    parts.push_back(Counted(history.BusyKept, "busy sweep", "busy sweeps") +
                    " kept, as these two were busy too");
  }
  std::string text;
  for (const std::string& part : parts) {
    text += (text.empty() ? "" : "; ") + part;
  }
  return text;
}

// Where the noise the verdicts allow for came from: "Noise of this configuration: 3% from
// sweep to sweep, learned from 8 stored sweeps of it since 2027-01-04 08:10 (3 busy sweeps
// left out)", or "..., a floor (5 stored sweeps of it are needed to learn it, 0 are
// stored)". `sweeps` is how many the history had of what was judged.
std::string NoiseLine(const std::string& what, const TNoise& noise, const TLearnedHistory& history,
                      int32_t sweeps, const std::string& storedSweeps) {
  // Fraction is a share and Percent wants a percent: 0.03 reads "3%".
  const std::string line = what + ": " + Percent(100.0 * noise.Fraction) + " from sweep to sweep, ";
  const std::string leftOut = LeftOut(history);
  if (noise.Source == TNoiseSource::History) {
    return line + "learned from " + std::to_string(sweeps) + storedSweeps +
           (history.Since ? " since " + When(*history.Since) : "") +
           (leftOut.empty() ? "" : " (" + leftOut + ")");
  }
  // Whatever is neither samples nor calibration reads as a floor here, so a new TNoiseSource value
  // needs its own words in this chain.
  const char* source = noise.Source == TNoiseSource::Samples ? "from the samples"
                       : noise.Source == TNoiseSource::Calibration
                           ? "from the machine's calibration"
                           : "a floor";
  // storedSweeps brings its own leading space, so it follows the number directly. It is used for
  // the count needed, and the count at hand comes after it, with its verb chosen for one or
  // several.
  return line + source + " (" + std::to_string(kMinHistorySweeps) + storedSweeps +
         " are needed to learn it, " + std::to_string(sweeps) +
         (sweeps == 1 ? " is stored" : " are stored") + (leftOut.empty() ? "" : "; " + leftOut) +
         ")";
}

// How the noise and the intervals relate: the least factor either side of a ratio that a
// run's interval and the geometric mean's reach by the noise alone.
std::string IntervalLine(const TNoise& noise) {
  // Default rules: the widths printed are the defaults of TVerdictRules, and the line fits only
  // verdicts judged by those.
  const TVerdictRules rules;
  const auto factor = [&](double widths) {
    // A ratio of two sweeps carries the noise of both, which add as squares, hence the square root
    // of 2. The noise is taken on the logarithm of the ratio, so exp turns it back into a factor:
    // 2 widths of a noise of 0.03 give exp(0.085), shown as 1.09.
    return FixedNumber(std::exp(widths * std::sqrt(2.0) * noise.Fraction), 2);
  };
  return "By this noise each run's interval spans at least a factor of " +
         factor(rules.NoiseWidths) + " either side of its ratio (" +
         FixedNumber(rules.NoiseWidths, 0) +
         " times the noise of a ratio of two sweeps), more where its own samples spread further "
         "or its own history strays more; the geometric mean's at least " +
         factor(rules.SweepNoiseWidths);
}

}  // namespace

std::string RunVerdictCell(const TRunComparison& run) {
  // A verdict wins over the bare ratio; "no samples" is left for a run that has a ratio but
  // nothing to judge it by.
  if (const TRunVerdict* shown = run.Shown()) {
    return RunVerdictText(*shown);
  }
  return run.Ratio ? "no samples" : "";
}

const char* VerdictBasisCell(const TRunComparison& run) {
  // Basis is a plain value that cannot say it was not set, so the filter's verdict decides whether
  // it is read at all.
  if (!run.FilterVerdict) {
    return "";
  }
  switch (run.Basis) {
    case TVerdictBasis::Rate:
      return "rate";
    case TVerdictBasis::Filter:
      return "filter";
    case TVerdictBasis::Both:
      return "both";
  }
  // Reached only by a value outside the three named; without a default label a compiler can warn
  // when the enumeration grows.
  return "";
}

// The lines come in a fixed order: heading, the filter's legend if needed, table, the mean with
// the phases, the filter's mean, then the noise. Which noise lines follow depends on whether
// frames were paired, a sweep verdict exists, or neither.
std::vector<std::string> ComparisonLines(const TComparison& comparison, const std::string& baseline,
                                         const std::string& current) {
  // One run with a filter ratio is enough to widen the whole table, as each row must have as many
  // cells as the heading.
  const bool filters = std::ranges::any_of(
      comparison.Runs, [](const TRunComparison& run) { return run.FilterRatio.has_value(); });
  std::vector<std::vector<std::string>> rows = {
      {"Test", "Run", "Baseline", "This", "Ratio", "Interval", "Verdict"}};
  std::vector<bool> right = {false, false, true, true, true, true, false};
  if (filters) {
    // Both columns go in before "Verdict", at index 6, turning 7 columns into 9. The alignment
    // list, the run rows and the total rows make the same insertion and must change together.
    rows[0].insert(rows[0].begin() + 6, {"Filter", "On"});
    right.insert(right.begin() + 6, {true, false});
  }
  // Runs and tests are walked in step, and r is not reset between tests. Runs must therefore be
  // grouped by test in the order of Tests; a run out of that order would stop the walk and get no
  // row.
  size_t r = 0;
  for (const TTestComparison& test : comparison.Tests) {
    for (; r < comparison.Runs.size() && comparison.Runs[r].Test == test.Test; ++r) {
      const TRunComparison& run = comparison.Runs[r];
      const TRunVerdict* shown = run.Shown();
      std::vector<std::string> row = {run.Test,
                                      RunName(run),
                                      Number(run.BaselineFps, 2),
                                      Number(run.Fps, 2),
                                      Number(run.Ratio, 3),
                                      shown ? IntervalText(shown->RatioInterval, 3) : "",
                                      RunVerdictCell(run)};
      if (filters) {
        row.insert(row.begin() + 6, {run.FilterRatio ? FixedNumber(*run.FilterRatio, 3) : "",
                                     VerdictBasisCell(run)});
      }
      rows.push_back(std::move(row));
    }
    std::optional<double> ratio;
    // A total missing on either side, or a baseline of 0, leaves no ratio to form, and the cell
    // shows "-".
    if (test.BaselineTotal && test.Total && *test.BaselineTotal > 0.0) {
      ratio = *test.Total / *test.BaselineTotal;
    }
    // Totals are not judged, so their interval and verdict cells stay empty.
    rows.push_back({test.Test, "TotalScore", Number(test.BaselineTotal, 0), Number(test.Total, 0),
                    Number(ratio, 3), "", ""});
    if (filters) {
      rows.back().insert(rows.back().begin() + 6, {"", ""});
    }
  }
  std::vector<std::string> lines = {
      "Comparison of " + current + " with the baseline " + baseline +
      " (rates in fps; ratios with their 95% interval; slower: beyond the noise and by more "
      "than " +
      Percent(comparison.TolerancePercent) + ")"};
  if (filters) {
    lines.push_back(
        "Filter: the ratio of the filter's time per frame on the device, as a rate (below 1: "
        "slower); On: what the verdict and its interval rest on: the rate, the filter or both");
  }
  for (std::string& line : TableLines(rows, right)) {
    lines.push_back(std::move(line));
  }
  // Without a mean there is nothing to say of the sweep or its noise, so the text ends after the
  // table.
  if (!comparison.GeometricMean) {
    lines.push_back("No run was measured in both.");
    return lines;
  }
  std::string sweepLine =
      SweepLine("ratios", comparison, comparison.GeometricMean, comparison.Sweep);
  if (!comparison.Phases.empty()) {
    // After a verdict the phases follow a semicolon; after the bare mean, which ends in a number,
    // a colon introduces them.
    sweepLine += (comparison.Sweep ? "; per frame " : ": per frame ") + PhaseWords(comparison);
  }
  lines.push_back(sweepLine);
  if (comparison.FilterSweep) {
    lines.push_back(SweepLine("filter ratios", comparison, comparison.FilterSweep->GeometricMean,
                              comparison.FilterSweep));
  }
  // With paired frames the noise comes from the pairs themselves, so the lines on the stored
  // history are not printed.
  if (comparison.Sweep && comparison.PairCount > 0) {
    lines.push_back("Noise: the spread of " + std::to_string(comparison.PairCount) +
                    " pairs of neighbouring frames, each pair measured in the same moments on "
                    "both sides, and of the runs' ratios");
    lines.push_back(DetectableText(comparison.Sweep->Detectable));
  } else if (comparison.Sweep) {
    // The noise lines of this branch share one History, and so the same start date and left out
    // sweeps, but each passes its own count of sweeps, as not every stored sweep serves each kind
    // of noise.
    lines.push_back(NoiseLine("Noise of this configuration", comparison.Sweep->Noise,
                              comparison.History, comparison.History.Sweeps,
                              " stored sweeps of it"));
    // Taken over the device's own speed, only sweeps of the same build teach anything.
    if (const std::optional<TNoise>& overMachine = comparison.Sweep->OverMachineNoise) {
      lines.push_back(NoiseLine("Noise over the device's own speed", *overMachine,
                                comparison.History, comparison.OverMachineHistorySweeps,
                                " stored sweeps of it by this build of the program"));
    }
    if (comparison.FilterSweep) {
      lines.push_back(NoiseLine("Noise of the filter's device time", comparison.FilterSweep->Noise,
                                comparison.History, comparison.FilterHistorySweeps,
                                " stored sweeps of it with phases"));
    }
    lines.push_back(IntervalLine(comparison.Sweep->Noise));
    lines.push_back(DetectableText(comparison.Sweep->Detectable));
  } else {
    lines.push_back(
        "Runs without samples (a result of the first schema) have only their ratio: "
        "it cannot be told from noise");
  }
  return lines;
}

// Names the most specific finding only: slower runs first, else the sweep's mean, else the
// filter's mean.
std::string SlowdownLine(const TComparison& comparison) {
  std::string names;
  for (const TRunComparison& run : comparison.Runs) {
    if (const TRunVerdict* shown = run.Shown(); shown && shown->Outcome == TOutcome::Slower) {
      names += (names.empty() ? "" : ", ") + run.Test + " " + RunName(run);
    }
  }
  const std::string beyond =
      " beyond the noise and by more than " + Percent(comparison.TolerancePercent);
  const auto slower = [](const std::optional<TSweepVerdict>& sweep) {
    return sweep && sweep->Outcome == TOutcome::Slower;
  };
  const auto mean = [](const TSweepVerdict& sweep) {
    return ": geometric mean " + FixedNumber(sweep.GeometricMean, 3) + ", 90% interval " +
           IntervalText(sweep.Interval, 3);
  };
  std::string line;
  if (!names.empty()) {
    // The count is taken from the comparison while the names were gathered above, so SlowerCount
    // has to count the runs whose shown verdict is Slower.
    line = std::to_string(comparison.SlowerCount) + " of " + std::to_string(comparison.RatioCount) +
           " runs slower than the baseline" + beyond + ": " + names;
  } else if (slower(comparison.Sweep)) {
    line = "the sweep is slower than the baseline" + beyond + mean(*comparison.Sweep);
  } else if (slower(comparison.FilterSweep)) {
    line = "the sweep's filter took longer on the device than the baseline's" + beyond +
           mean(*comparison.FilterSweep);
  }
  // The phases are added only to a line that already has a finding, since an empty result has to
  // keep meaning that nothing was slower.
  if (!line.empty() && !comparison.Phases.empty()) {
    line += "; per frame " + PhaseWords(comparison);
  }
  return line;
}
