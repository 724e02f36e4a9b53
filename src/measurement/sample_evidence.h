// SPDX-License-Identifier: Apache-2.0
// What the machine did during one timed sample: the difference of the snapshots taken
// around it. It explains a sample's rate; it never changes it.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "machine_snapshot.h"

struct TSampleEvidence {
  double WallSeconds = 0.0;
  double ProcessCpuSeconds = 0.0;
  // The processor time every other process used (the machine's busy time less ours, never
  // below 0), and the processor time the machine had: wall time on every processor.
  // /proc/stat counts in ticks of 10 ms, so over short samples both are coarse.
  std::optional<double> OtherCpuSeconds;
  std::optional<double> MachineCpuSeconds;
  std::optional<double> PressureStallSeconds;             // time some task waited for a processor
  std::vector<std::optional<double>> ProcessorClocksMhz;  // mean of both ends, by processor
  std::vector<TSensorReading> Sensors;                    // at the end
  bool operator==(const TSampleEvidence&) const = default;

  // The part of the machine's processor time that other processes used, 0..1.
  std::optional<double> OtherShare() const;
  // The part of the sample during which some task waited for a processor, 0..1.
  std::optional<double> StallShare() const;
};

TSampleEvidence SampleEvidence(const TMachineSnapshot& before, const TMachineSnapshot& after);

// Over several samples (a run's): the part of the machine's processor time other processes
// used, weighted by each sample's length; nothing when no sample has it.
std::optional<double> OtherShare(std::span<const TSampleEvidence> samples);
