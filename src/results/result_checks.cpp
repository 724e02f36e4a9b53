// SPDX-License-Identifier: Apache-2.0
#include "result_checks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sweep_id.h"

namespace {

// Beyond what any machine does, so that no sweep it measured is refused, yet a made-up
// figure cannot pass for one: a frame is at least a draw submitted to the device, a
// calibration step at least a processor's cycle on a thread.
constexpr double kMaxFramesPerSecond = 1e12;
constexpr double kMaxStepsPerThreadSecond = 1e12;
// This bounds both the processors behind a machine's processor time and a calibration's threads: 1
// << 20 is 1048576.
constexpr double kMaxProcessors = 1 << 20;
// The processor counters advance in ticks, the wall clock does not.
constexpr double kCounterSlackSeconds = 1.0;

// Infinity is greater than 0, so the comparison alone would let it through; NaN fails either test.
bool Positive(double value) {
  return std::isfinite(value) && value > 0.0;
}

bool NonNegative(double value) {
  return std::isfinite(value) && value >= 0.0;
}

// These are the statuses that must come with an error text; RunProblem refuses such a text on any
// other status.
bool EndedWithError(TRunStatus status) {
  return status == TRunStatus::Failed || status == TRunStatus::WrongOutput;
}

bool NonNegativeOrNone(const std::optional<double>& value) {
  return !value || NonNegative(*value);
}

// Looks at each figure by itself; PossibleEvidence compares them with one another. A figure that
// was not taken passes. A clock that was taken must be above 0, while a sensor need only be
// finite, so a reading below zero is accepted.
bool SoundEvidence(const TSampleEvidence& e) {
  const auto positiveOrNone = [](const std::optional<double>& mhz) {
    return !mhz || Positive(*mhz);
  };
  const auto finite = [](const TSensorReading& sensor) { return std::isfinite(sensor.Value); };
  return NonNegative(e.WallSeconds) && NonNegative(e.ProcessCpuSeconds) &&
         NonNegativeOrNone(e.OtherCpuSeconds) && NonNegativeOrNone(e.MachineCpuSeconds) &&
         NonNegativeOrNone(e.PressureStallSeconds) &&
         std::all_of(e.ProcessorClocksMhz.begin(), e.ProcessorClocksMhz.end(), positiveOrNone) &&
         std::all_of(e.Sensors.begin(), e.Sensors.end(), finite);
}

// The machine's processor time is its wall time on every processor, and other processes
// use part of it; a task waits for a processor at most the whole sample.
bool PossibleEvidence(const TSampleEvidence& e) {
  // With the slack, a sample of 2 s may show a stall of up to 3 s, and processor time of up to 3 s
  // on each of kMaxProcessors.
  const double wall = e.WallSeconds + kCounterSlackSeconds;
  // The two figures come together or not at all. The test below relies on this: it looks for
  // MachineCpuSeconds alone before it dereferences both.
  if (e.OtherCpuSeconds.has_value() != e.MachineCpuSeconds.has_value()) {
    return false;
  }
  return (!e.MachineCpuSeconds || (*e.OtherCpuSeconds <= *e.MachineCpuSeconds &&
                                   *e.MachineCpuSeconds <= wall * kMaxProcessors)) &&
         (!e.PressureStallSeconds || *e.PressureStallSeconds <= wall) &&
         e.ProcessCpuSeconds <= wall * kMaxProcessors;
}

// The best sample's rate, as the run took it.
double BestSampleRate(const TRunResult& run) {
  // Without samples this stays 0. RunProblem calls it after it has checked the sample count and
  // that each sample's time is above 0, so the loop stays within the samples and no rate divides
  // by zero.
  double best = 0.0;
  for (int32_t i = 0; i < run.SamplesDone; ++i) {
    best = std::max(best, run.Samples[i].Rate());
  }
  return best;
}

// Evidence explains samples and a calibration a rate: both only on a measured run.
std::string EvidenceProblem(const TRunResult& run) {
  if (run.Status != TRunStatus::Measured) {
    return run.Evidence.empty() && !run.Calibration
               ? ""
               : "has evidence or a calibration but was not measured";
  }
  // Evidence may be absent altogether, but when present there is one entry for each sample done: 2
  // entries for 3 samples are refused. The cast is sound because RunProblem has already limited
  // SamplesDone to 0 or kSamplesPerRun.
  if (!run.Evidence.empty() && run.Evidence.size() != static_cast<size_t>(run.SamplesDone)) {
    return "has evidence of " + std::to_string(run.Evidence.size()) + " samples, but " +
           std::to_string(run.SamplesDone) + " samples";
  }
  // This goes before PossibleEvidence, whose sums and comparisons mean something only for finite
  // figures.
  if (!std::all_of(run.Evidence.begin(), run.Evidence.end(), SoundEvidence)) {
    return "has evidence with a negative or unknown time or clock";
  }
  if (!std::all_of(run.Evidence.begin(), run.Evidence.end(), PossibleEvidence)) {
    return "has evidence of more processor time than the machine had, or a wait longer than "
           "the sample";
  }
  if (!run.Calibration) {
    return {};
  }
  const TCalibration& calibration = *run.Calibration;
  if (!Positive(calibration.StepsPerSecond) || calibration.Threads < 1 ||
      !Positive(calibration.Seconds)) {
    return "has a calibration without steps, threads or time";
  }
  // The filter speed may be left out, but one that is given must be above 0: a zero is refused,
  // not read as "not taken".
  if (calibration.FilterCandidatesPerSecond && !Positive(*calibration.FilterCandidatesPerSecond)) {
    return "has a calibration whose filter speed is not a positive number";
  }
  // Despite its name this is the limit for all the calibration's threads together: 8 threads allow
  // 8e12 steps or candidates a second.
  const double perThread = kMaxStepsPerThreadSecond * calibration.Threads;
  // A missing filter speed counts as 0 here and so passes.
  if (calibration.Threads > kMaxProcessors || calibration.StepsPerSecond > perThread ||
      calibration.FilterCandidatesPerSecond.value_or(0.0) > perThread ||
      calibration.Seconds > kMaxSampleSeconds) {
    return "has a calibration faster, longer or on more threads than a machine can be";
  }
  return {};
}

// Returns the first problem found, as words that follow the run's name in ResultProblem's message.
// The order matters: status and sample count are settled first, then each sample, then the rates
// worked out from them, and evidence last, since its checks rely on the sample count.
std::string RunProblem(const TRunResult& run) {
  if (run.Status == TRunStatus::Running) {
    return "is 'running': a result holds only runs that ended or never began";
  }
  if (run.Status == TRunStatus::Measured) {
    if (!Positive(run.Rate)) {
      return "is measured without a rate greater than 0";
    }
    // A measured run may carry its rate with no samples at all; a partial set is refused, because
    // the rate is checked as the best of a full one.
    if (run.SamplesDone != 0 && run.SamplesDone != kSamplesPerRun) {
      return "is measured with " + std::to_string(run.SamplesDone) + " samples, not " +
             std::to_string(kSamplesPerRun);
    }
  } else if (run.Rate != 0.0 || run.SamplesDone != 0) {
    return "has a rate or samples but was not measured";
  }
  // Must stay ahead of the BestSampleRate calls below, which take each sample's frames over its
  // seconds.
  for (int32_t i = 0; i < run.SamplesDone; ++i) {
    if (run.Samples[i].Frames < 1 || !Positive(run.Samples[i].Seconds)) {
      return "has a sample without frames or time";
    }
  }
  if (run.Rate > kMaxFramesPerSecond || BestSampleRate(run) > kMaxFramesPerSecond) {
    return "has a rate beyond what a device can draw";
  }
  // The tolerance scales with the rate: a run at 1000 frames per second may differ from its best
  // sample by 0.000001. Without samples there is nothing to compare, and the rate stands by
  // itself.
  if (run.SamplesDone > 0 && std::abs(run.Rate - BestSampleRate(run)) > kRateRounding * run.Rate) {
    return "has a rate that is not its best sample's frames over seconds";
  }
  // The first test compares two booleans, so it catches both mismatches: a failed run without an
  // error and a measured run with one. A wrong output must also carry exactly kWrongOutputError; a
  // failed run may have any text that is not empty.
  if (EndedWithError(run.Status) != !run.Error.empty() ||
      (run.Status == TRunStatus::WrongOutput && run.Error != kWrongOutputError)) {
    return "has an error that does not go with its status";
  }
  if (run.Verification &&
      (!NonNegative(run.Verification->WorstDifference) || run.Verification->SamplesCompared < 0)) {
    return "has a check with a negative or unknown difference";
  }
  return EvidenceProblem(run);
}

// A missing value is in range, and both bounds are inclusive. Callers name T so that bounds of
// different integer types convert to the one type.
template <typename T>
bool InRange(const std::optional<T>& value, T low, T high) {
  return !value || (*value >= low && *value <= high);
}

}  // namespace

// Both ends are accepted, so results of earlier schemas still read; 0 and negative numbers are
// refused along with later versions.
std::string SchemaProblem(int32_t version) {
  if (version >= 1 && version <= kResultSchemaVersion) {
    return {};
  }
  return "it is of result schema " + std::to_string(version) +
         ", which this program does not read (it reads 1 to " +
         std::to_string(kResultSchemaVersion) + ")";
}

// Takes the rows as 64-bit numbers, so that one too large for 32 bits is refused by its real
// value.
std::string ScheduleProblem(const std::vector<int64_t>& rows) {
  if (rows.empty()) {
    return "names no test";
  }
  for (size_t k = 0; k < rows.size(); ++k) {
    if (rows[k] < 0 || rows[k] >= static_cast<int64_t>(TestInfos.size())) {
      return "names catalogue row " + std::to_string(rows[k]) + ", not one of 0 to " +
             std::to_string(TestInfos.size() - 1);
    }
    // Searches only the rows before position k, so a repeat is reported at its second place: in 2,
    // 0, 2 the last row is found at position 0. For the first row the range is empty, and find
    // returns its end, which means no repeat.
    if (std::find(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(k), rows[k]) !=
        rows.begin() + static_cast<std::ptrdiff_t>(k)) {
      return "names catalogue row " + std::to_string(rows[k]) + " twice";
    }
  }
  return {};
}

// `testPos` must be a position in the plan's schedule; it is used as an index without a check.
std::string TestProblem(const TSweepPlan& plan, int32_t testPos, int64_t row,
                        const std::string& name) {
  // The row is compared before the name, so the name's message can cite the row as the one the
  // plan has there.
  if (row != plan.Schedule()[testPos]) {
    return "is catalogue row " + std::to_string(row) + ", but the schedule has " +
           std::to_string(plan.Schedule()[testPos]) + " there";
  }
  if (name != plan.Test(testPos).Name) {
    return "is named '" + name + "', but catalogue row " + std::to_string(row) + " is '" +
           plan.Test(testPos).Name + "'";
  }
  return {};
}

// Stores the run without judging its figures, which ResultProblem does once the result is whole.
// On a problem, neither the result nor the record of placed runs changes.
std::string TRunPlacer::Place(int32_t testPos, int64_t r, int64_t t, TRunResult run) {
  // The range is checked while r and t are still 64-bit. Narrowed first, an r of 4294967298 would
  // turn into 2 and pass for a real radius.
  if (r < kMinRadius || r > kMaxRadius || t < 0 || t > kMaxTemporal) {
    return "has r=" + std::to_string(r) + " t=" + std::to_string(t) +
           ", outside r = " + std::to_string(kMinRadius) + ".." + std::to_string(kMaxRadius) +
           ", t = 0.." + std::to_string(kMaxTemporal);
  }
  const TRunKey key{testPos, static_cast<int32_t>(t), static_cast<int32_t>(r)};
  const auto index = static_cast<size_t>(FResult.Plan.Index(key));
  // A repeated run is refused, so the first one read is kept and not overwritten.
  if (FPlaced[index]) {
    return "is a second " + RunName(FResult.Plan, key);
  }
  FPlaced[index] = true;
  FResult.Runs[index] = std::move(run);
  return {};
}

// Meant for after the test's last Place, since a run not yet placed counts as lacking. Walks the
// whole plan, skips other tests' runs and names the first gap in plan order.
std::string TRunPlacer::Missing(int32_t testPos) const {
  for (int32_t index = 0; index < FResult.Plan.RunCount(); ++index) {
    const TRunKey key = FResult.Plan.Run(index);
    if (key.TestPos == testPos && !FPlaced[static_cast<size_t>(index)]) {
      return "lacks the " + RunName(FResult.Plan, key);
    }
  }
  return {};
}

// Checks the result's own fields first, then each run, then the scores, and stops at the first
// problem. `Runs` must hold an entry for each run of the plan, since it is indexed by plan
// position.
std::string ResultProblem(const TSweepResult& result) {
  if (std::string problem = SchemaProblem(result.SchemaVersion); !problem.empty()) {
    return problem;
  }
  // An empty id is accepted, so a result may come without one; any other text must be a UUID.
  if (!result.Id.empty() && !IsUuid(result.Id)) {
    return "its id is not a UUID";
  }
  if (result.FrameWidth < 1 || result.FrameHeight < 1) {
    return "its frame size is " + result.SizeText();
  }
  if ((result.SampleSeconds && !Positive(*result.SampleSeconds)) ||
      (result.DurationSeconds && !NonNegative(*result.DurationSeconds))) {
    return "its sample length or duration is out of range";
  }
  // Held as a 64-bit number, the bound 4294967295 can be compared with the ids without wrapping or
  // a change of sign.
  constexpr int64_t kMax32 = std::numeric_limits<uint32_t>::max();
  const TAdapterFacts& adapter = result.Adapter;
  if (!InRange<int64_t>(adapter.Index, 0, kMax32) ||
      !InRange<int64_t>(adapter.VendorId, 0, kMax32) ||
      !InRange<int64_t>(adapter.DeviceId, 0, kMax32)) {
    return "its adapter index, vendor or device id is out of range";
  }
  if (result.Host &&
      (!InRange<int64_t>(result.Host->LogicalCores, 0, kMax32) ||
       !InRange<int64_t>(result.Host->MemoryBytes, 0, std::numeric_limits<int64_t>::max()))) {
    return "its host has a negative count of cores or bytes of memory";
  }
  for (int32_t index = 0; index < result.Plan.RunCount(); ++index) {
    const TRunResult& run = result.Runs[static_cast<size_t>(index)];
    if (const std::string problem = RunProblem(run); !problem.empty()) {
      return "its " + RunName(result.Plan, result.Plan.Run(index)) + " " + problem;
    }
    // Only a complete sweep needs all its runs measured; one that stopped or failed may hold runs
    // that never began.
    if (result.Status == TSweepStatus::Complete && run.Status != TRunStatus::Measured) {
      return "it is complete, but its " + RunName(result.Plan, result.Plan.Run(index)) +
             " is not measured";
    }
  }
  // A file and the report give each score rounded to a whole number: a file whose rates give
  // more than kLargestExactWhole could be written but not read.
  const auto fits = [](double score) { return score < static_cast<double>(kLargestExactWhole); };
  // Comes after the run checks, so the scores are worked out from rates already known to be finite
  // and in range.
  for (int32_t test = 0; test < result.Plan.TestCount(); ++test) {
    // A total is asked for only when the test is complete; otherwise there is none to check and
    // the test passes this step.
    bool scoresFit = !result.TestComplete(test) || fits(result.TotalScore(test));
    for (int32_t t = 0; t <= kMaxTemporal; ++t) {
      // Each block is judged by itself, so a test that is not complete still has its finished
      // blocks checked. The comparison in `fits` is strict: a score of exactly 9007199254740992 is
      // refused, and so is an infinite one.
      scoresFit = scoresFit && (!result.BlockComplete(test, t) || fits(result.BlockScore(test, t)));
    }
    if (!scoresFit) {
      return "its rates give a score beyond 2^53";
    }
  }
  return {};
}

// The key's TestPos is a place in the schedule, not a catalogue row, so the plan is needed to find
// the test's name.
std::string RunName(const TSweepPlan& plan, const TRunKey& key) {
  return "run r=" + std::to_string(key.Radius) + " t=" + std::to_string(key.Temporal) + " of " +
         plan.Test(key.TestPos).Name;
}
