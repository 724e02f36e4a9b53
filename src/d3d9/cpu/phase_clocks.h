// SPDX-License-Identifier: Apache-2.0
// The CPU device's own clocks for the phases of its work. A frame's uploads, draw and
// read-back run as one job in which every row does a share of each: each thread times its
// shares, and the job's wall time is split between the phases as the threads spent theirs.
// On the steady clock, which the C library reads without a system call: a thread's
// processor-time clock costs one at each read, which let a loaded machine preempt the
// threads at every row and made a timed pass of small frames many times the untimed one.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "d3d9/d3d9_types.h"

class PhaseClocks {
 public:
  enum Phase { kUpload, kDraw, kReadBack };

  explicit PhaseClocks(int threads) : threads_(static_cast<std::size_t>(threads)) {}

  void Run(bool on) { running_ = on; }

  // Within a job, on each thread: Now starts its count, and each Add gives the time since
  // the last lap to the phase. Neither reads a clock while the clocks do not run.
  using Lap = std::chrono::steady_clock::time_point;
  Lap Now() const;
  void Add(int thread, Phase phase, Lap& since);
  // After each job, which took `wall` on the caller's clock: shares it out as the threads
  // spent their time.
  void EndJob(std::chrono::steady_clock::duration wall);

  D3DPHASETIMES Take();

 private:
  struct alignas(64) ThreadTimes {
    std::array<std::int64_t, 3> Nanoseconds{};
  };
  std::vector<ThreadTimes> threads_;
  std::array<std::uint64_t, 3> totals_{};
  bool running_ = false;
};
