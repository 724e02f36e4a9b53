// SPDX-License-Identifier: Apache-2.0
// The integer loop: a chain of dependent integer multiplies, so its speed is the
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

// About 20 microseconds of steps.
constexpr int64_t kStepsPerCall = 1 << 14;

struct TThreadCount {
  std::vector<double> SliceRates;  // units per second of each slice, in order
  double Seconds = 0.0;
};

void CountUnits(const std::atomic<bool>& go, std::chrono::nanoseconds duration, int32_t thread,
                const std::function<int64_t(int32_t)>& work, TThreadCount& count) {
  while (!go.load(std::memory_order_acquire)) {
    std::this_thread::yield();
  }
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + duration;
  const auto slice = duration / kCalibrationSlices;
  auto sliceStart = start;
  auto now = start;
  int64_t units = 0;
  do {
    units += work(thread);
    now = std::chrono::steady_clock::now();
    if (now - sliceStart >= slice || now >= deadline) {
      count.SliceRates.push_back(static_cast<double>(units) /
                                 std::chrono::duration<double>(now - sliceStart).count());
      sliceStart = now;
      units = 0;
    }
  } while (now < deadline);
  count.Seconds = std::chrono::duration<double>(now - start).count();
}

}  // namespace

int32_t CalibrationThreads() {
  return static_cast<int32_t>(std::max(1U, std::thread::hardware_concurrency()));
}

TThreadedRate RateOnEveryThread(std::chrono::nanoseconds duration,
                                const std::function<int64_t(int32_t thread)>& work) {
  const int32_t threads = CalibrationThreads();
  std::vector<TThreadCount> counts(threads);
  std::atomic<bool> go{false};
  {
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (int32_t thread = 0; thread < threads; ++thread) {
      workers.emplace_back(CountUnits, std::cref(go), duration, thread, std::cref(work),
                           std::ref(counts[thread]));
    }
    go.store(true, std::memory_order_release);
  }
  TThreadedRate rate;
  for (const TThreadCount& count : counts) {
    rate.UnitsPerSecond += Median(count.SliceRates);
    rate.Seconds = std::max(rate.Seconds, count.Seconds);
  }
  return rate;
}

TCalibration Calibrate(std::chrono::nanoseconds duration) {
  std::vector<uint64_t> states(CalibrationThreads());
  for (size_t thread = 0; thread < states.size(); ++thread) {
    states[thread] = 0x9E3779B97F4A7C15ULL + thread;
  }
  const TThreadedRate rate = RateOnEveryThread(duration, [&states](int32_t thread) {
    uint64_t state = states[thread];
    for (int64_t step = 0; step < kStepsPerCall; ++step) {
      // xorshift64*: every step needs the previous one.
      state ^= state >> 12;
      state ^= state << 25;
      state ^= state >> 27;
      state *= 0x2545F4914F6CDD1DULL;
    }
    states[thread] = state;
    return kStepsPerCall;
  });
  TCalibration calibration;
  calibration.StepsPerSecond = rate.UnitsPerSecond;
  calibration.Threads = static_cast<int32_t>(states.size());
  calibration.Seconds = rate.Seconds;
  for (const uint64_t state : states) {
    calibration.Checksum ^= state;
  }
  return calibration;
}
