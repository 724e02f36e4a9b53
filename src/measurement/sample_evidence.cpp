// SPDX-License-Identifier: Apache-2.0
// The evidence of a sample from the snapshots taken around it.
#include "sample_evidence.h"

#include <algorithm>

namespace {

std::optional<double> Difference(const std::optional<double>& before,
                                 const std::optional<double>& after) {
  if (!before || !after) {
    return std::nullopt;
  }
  // A total that went backwards counts as no time rather than as negative time.
  return std::max(0.0, *after - *before);
}

}  // namespace

std::optional<double> TSampleEvidence::OtherShare() const {
  if (!OtherCpuSeconds || !MachineCpuSeconds || *MachineCpuSeconds <= 0.0) {
    return std::nullopt;
  }
  // The two times come from separate readings and can disagree slightly, so the share is capped at
  // 1.
  return std::min(1.0, *OtherCpuSeconds / *MachineCpuSeconds);
}

std::optional<double> TSampleEvidence::StallShare() const {
  if (!PressureStallSeconds || WallSeconds <= 0.0) {
    return std::nullopt;
  }
  return std::min(1.0, *PressureStallSeconds / WallSeconds);
}

TSampleEvidence SampleEvidence(const TMachineSnapshot& before, const TMachineSnapshot& after) {
  TSampleEvidence evidence;
  evidence.WallSeconds = after.WallSeconds - before.WallSeconds;
  evidence.ProcessCpuSeconds = after.ProcessCpuSeconds - before.ProcessCpuSeconds;
  if (before.Machine && after.Machine) {
    const double busy = after.Machine->BusySeconds - before.Machine->BusySeconds;
    // The machine's busy time moves in coarse ticks and the process's clock does not, so over a
    // short sample ours can exceed it: 0.02 busy less 0.025 ours gives 0, not -0.005.
    evidence.OtherCpuSeconds = std::max(0.0, busy - evidence.ProcessCpuSeconds);
    evidence.MachineCpuSeconds = after.Machine->TotalSeconds - before.Machine->TotalSeconds;
  }
  evidence.PressureStallSeconds =
      Difference(before.PressureStallSeconds, after.PressureStallSeconds);
  // The snapshots may list different numbers of processors; only those present in both are paired.
  const size_t processors =
      std::min(before.ProcessorClocksMhz.size(), after.ProcessorClocksMhz.size());
  for (size_t cpu = 0; cpu < processors; ++cpu) {
    const std::optional<double>& a = before.ProcessorClocksMhz[cpu];
    const std::optional<double>& b = after.ProcessorClocksMhz[cpu];
    // A mean needs both ends. With one missing the processor keeps an empty place, so later ones
    // stay at their own index.
    evidence.ProcessorClocksMhz.push_back(a && b ? std::optional<double>((*a + *b) / 2.0)
                                                 : std::nullopt);
  }
  evidence.Sensors = after.Sensors;
  return evidence;
}

std::optional<double> OtherShare(std::span<const TSampleEvidence> samples) {
  double other = 0.0;
  double machine = 0.0;
  for (const TSampleEvidence& sample : samples) {
    // A sample lacking either time adds to neither sum, which would otherwise skew the ratio.
    if (sample.OtherCpuSeconds && sample.MachineCpuSeconds) {
      other += *sample.OtherCpuSeconds;
      machine += *sample.MachineCpuSeconds;
    }
  }
  if (machine <= 0.0) {
    return std::nullopt;
  }
  // Dividing the sums weights by length: 1 of 4 seconds and 0 of 12 give 1/16, where the mean of
  // the shares would give 1/8.
  return std::min(1.0, other / machine);
}
