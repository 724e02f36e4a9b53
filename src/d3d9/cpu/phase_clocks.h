// SPDX-License-Identifier: Apache-2.0
// The CPU device's own clocks for the phases of its work. A frame's uploads, draw and
// read-back run as one job in which every row does a share of each: each thread times its
// shares on its own processor-time clock, which does not count the time other work preempts
// it for, and the job's wall time is split between the phases as the threads spent theirs.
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

  // Within a job, on each thread: Now starts its count, and each Add gives the processor
  // time since the last lap to the phase. Neither reads a clock while the clocks do not run.
  using Lap = std::int64_t;  // nanoseconds of the calling thread's processor time
  Lap Now() const;
  void Add(int thread, Phase phase, Lap& since);
  // After each job, which took `wall` on the caller's clock: shares it out as the threads
  // spent their processor time.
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
