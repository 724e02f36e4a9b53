// SPDX-License-Identifier: Apache-2.0
// What the worker's reads of the machine cost a run, outside its timed passes: a
// snapshot before and after each sample, and one calibration before the run.
// Usage: bench_machine_probe
#include <benchmark/benchmark.h>

#include "machine_probe.h"
#include "measurement/sample_evidence.h"

namespace {

void Snapshot(benchmark::State& state) {
  TSystemProbe machine;
  for (auto _ : state) {
    benchmark::DoNotOptimize(machine.Snapshot());
  }
}
BENCHMARK(Snapshot);

// One sample's evidence: two snapshots and their difference.
void SampleEvidenceOfASample(benchmark::State& state) {
  TSystemProbe machine;
  for (auto _ : state) {
    const TMachineSnapshot before = machine.Snapshot();
    benchmark::DoNotOptimize(SampleEvidence(before, machine.Snapshot()));
  }
}
BENCHMARK(SampleEvidenceOfASample);

// The wall time a run spends calibrating, threads started and joined.
void Calibration(benchmark::State& state) {
  TSystemProbe machine;
  for (auto _ : state) {
    benchmark::DoNotOptimize(machine.Calibrate());
  }
}
BENCHMARK(Calibration)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
