// SPDX-License-Identifier: Apache-2.0
#include "comparison_table.h"

#include "report_format.h"
#include "text_table.h"

namespace {

std::string RunName(const TRunComparison& run) {
  return RunText(run.R, run.T);
}

std::string Number(const std::optional<double>& value, int decimals) {
  return value ? FixedNumber(*value, decimals) : "-";
}

std::string Percent(double percent) {
  std::string text = FixedNumber(percent, 2);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') {
    text.pop_back();
  }
  return text + "%";
}

std::string VerdictCell(const TRunComparison& run) {
  if (run.Verdict) {
    return RunVerdictText(*run.Verdict);
  }
  return run.Ratio ? "no samples" : "";
}

std::string SweepLine(const TComparison& comparison) {
  if (!comparison.GeometricMean) {
    return "No run was measured in both.";
  }
  std::string line = "Geometric mean of the " + std::to_string(comparison.RatioCount) +
                     " ratios: " + FixedNumber(*comparison.GeometricMean, 3);
  if (const std::optional<TSweepVerdict>& sweep = comparison.Sweep) {
    line += " (90% interval " + IntervalText(sweep->Interval, 3) + "): " + SweepVerdictText(*sweep);
  }
  return line;
}

// Where the noise the verdicts allow for came from: "Noise of this configuration: 3% from
// sweep to sweep, a floor (5 stored sweeps of it are needed to learn it, 0 are stored)".
std::string NoiseLine(const std::string& what, const TNoise& noise, int32_t historySweeps,
                      const std::string& storedSweeps) {
  const std::string line = what + ": " + Percent(100.0 * noise.Fraction) + " from sweep to sweep, ";
  if (noise.Source == TNoiseSource::History) {
    return line + "learned from " + std::to_string(historySweeps) + storedSweeps;
  }
  const char* source = noise.Source == TNoiseSource::Samples ? "from the samples"
                       : noise.Source == TNoiseSource::Calibration
                           ? "from the machine's calibration"
                           : "a floor";
  return line + source + " (" + std::to_string(kMinHistorySweeps) + storedSweeps +
         " are needed to learn it, " + std::to_string(historySweeps) +
         (historySweeps == 1 ? " is stored)" : " are stored)");
}

}  // namespace

std::vector<std::string> ComparisonLines(const TComparison& comparison, const std::string& baseline,
                                         const std::string& current) {
  std::vector<std::vector<std::string>> rows = {
      {"Test", "Run", "Baseline", "This", "Ratio", "Interval", "Verdict"}};
  size_t r = 0;
  for (const TTestComparison& test : comparison.Tests) {
    for (; r < comparison.Runs.size() && comparison.Runs[r].Test == test.Test; ++r) {
      const TRunComparison& run = comparison.Runs[r];
      rows.push_back({run.Test, RunName(run), Number(run.BaselineFps, 2), Number(run.Fps, 2),
                      Number(run.Ratio, 3),
                      run.Verdict ? IntervalText(run.Verdict->RatioInterval, 3) : "",
                      VerdictCell(run)});
    }
    std::optional<double> ratio;
    if (test.BaselineTotal && test.Total && *test.BaselineTotal > 0.0) {
      ratio = *test.Total / *test.BaselineTotal;
    }
    rows.push_back({test.Test, "TotalScore", Number(test.BaselineTotal, 0), Number(test.Total, 0),
                    Number(ratio, 3), "", ""});
  }
  std::vector<std::string> lines = {
      "Comparison of " + current + " with the baseline " + baseline +
      " (rates in fps; ratios with their 95% interval; slower: beyond the noise and by more "
      "than " +
      Percent(comparison.TolerancePercent) + ")"};
  for (std::string& line : TableLines(rows, {false, false, true, true, true, true, false})) {
    lines.push_back(std::move(line));
  }
  lines.push_back(SweepLine(comparison));
  if (comparison.Sweep && comparison.PairCount > 0) {
    lines.push_back("Noise: the spread of " + std::to_string(comparison.PairCount) +
                    " pairs of neighbouring frames, each pair measured in the same moments on "
                    "both sides, and of the runs' ratios");
    lines.push_back(DetectableText(comparison.Sweep->Detectable));
  } else if (comparison.Sweep) {
    lines.push_back(NoiseLine("Noise of this configuration", comparison.Sweep->Noise,
                              comparison.HistorySweeps, " stored sweeps of it"));
    // Taken over the device's own speed, only sweeps of the same build teach anything.
    if (const std::optional<TNoise>& overMachine = comparison.Sweep->OverMachineNoise) {
      lines.push_back(NoiseLine("Noise over the device's own speed", *overMachine,
                                comparison.OverMachineHistorySweeps,
                                " stored sweeps of it by this build of the program"));
    }
    lines.push_back(DetectableText(comparison.Sweep->Detectable));
  } else if (comparison.GeometricMean) {
    lines.push_back(
        "Runs without samples (a result of the first schema) have only their ratio: "
        "it cannot be told from noise");
  }
  return lines;
}

std::string SlowdownLine(const TComparison& comparison) {
  std::string names;
  for (const TRunComparison& run : comparison.Runs) {
    if (run.Verdict && run.Verdict->Outcome == TOutcome::Slower) {
      names += (names.empty() ? "" : ", ") + run.Test + " " + RunName(run);
    }
  }
  const std::string beyond =
      " beyond the noise and by more than " + Percent(comparison.TolerancePercent);
  if (!names.empty()) {
    return std::to_string(comparison.SlowerCount) + " of " + std::to_string(comparison.RatioCount) +
           " runs slower than the baseline" + beyond + ": " + names;
  }
  if (FoundSlowdown(comparison)) {
    return "the sweep is slower than the baseline" + beyond + ": geometric mean " +
           FixedNumber(comparison.Sweep->GeometricMean, 3) + ", 90% interval " +
           IntervalText(comparison.Sweep->Interval, 3);
  }
  return {};
}
