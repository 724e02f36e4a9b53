// SPDX-License-Identifier: Apache-2.0
// The calibration loop: a chain of dependent integer multiplies, so its speed is the
// processor's clock and the share of it this process gets, not memory or the adapter.
// Each thread's speed is the median of its slices': a device's threads that spin for a few
// milliseconds after its last work (the CPU device's do, so that the next pass finds them
// awake) took up to 40% of a calibration started right after a run's setup.
#include "calibration.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "bootstrap.h"

namespace {

// About 20 microseconds of steps between looks at the clock.
constexpr int64_t kStepsPerCheck = 1 << 14;

struct TThreadCount {
  std::vector<double> SliceRates;  // steps per second of each slice, in order
  double Seconds = 0.0;
  uint64_t State = 0;
};

void CountSteps(const std::atomic<bool>& go, std::chrono::nanoseconds duration, uint64_t seed,
                TThreadCount& count) {
  while (!go.load(std::memory_order_acquire)) {
    std::this_thread::yield();
  }
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + duration;
  const auto slice = duration / kCalibrationSlices;
  uint64_t state = seed;
  auto sliceStart = start;
  auto now = start;
  int64_t steps = 0;
  do {
    for (int64_t step = 0; step < kStepsPerCheck; ++step) {
      // xorshift64*: every step needs the previous one.
      state ^= state >> 12;
      state ^= state << 25;
      state ^= state >> 27;
      state *= 0x2545F4914F6CDD1DULL;
    }
    steps += kStepsPerCheck;
    now = std::chrono::steady_clock::now();
    if (now - sliceStart >= slice || now >= deadline) {
      count.SliceRates.push_back(static_cast<double>(steps) /
                                 std::chrono::duration<double>(now - sliceStart).count());
      sliceStart = now;
      steps = 0;
    }
  } while (now < deadline);
  count.Seconds = std::chrono::duration<double>(now - start).count();
  count.State = state;
}

}  // namespace

TCalibration Calibrate(std::chrono::nanoseconds duration) {
  const int32_t threads = static_cast<int32_t>(std::max(1U, std::thread::hardware_concurrency()));
  std::vector<TThreadCount> counts(threads);
  std::atomic<bool> go{false};
  {
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (int32_t thread = 0; thread < threads; ++thread) {
      workers.emplace_back(CountSteps, std::cref(go), duration, 0x9E3779B97F4A7C15ULL + thread,
                           std::ref(counts[thread]));
    }
    go.store(true, std::memory_order_release);
  }
  TCalibration calibration;
  calibration.Threads = threads;
  for (const TThreadCount& count : counts) {
    calibration.StepsPerSecond += Median(count.SliceRates);
    calibration.Seconds = std::max(calibration.Seconds, count.Seconds);
    calibration.Checksum ^= count.State;
  }
  return calibration;
}
