// SPDX-License-Identifier: Apache-2.0
#include "d3d9/cpu/phase_clocks.h"

#include <cmath>

PhaseClocks::Lap PhaseClocks::Now() const {
  return running_ ? std::chrono::steady_clock::now() : Lap{};
}

// Each thread adds only to its own slot, so the rows of a job need no lock here.
void PhaseClocks::Add(int thread, Phase phase, Lap& since) {
  if (running_) {
    const Lap now = std::chrono::steady_clock::now();
    threads_[static_cast<std::size_t>(thread)].Nanoseconds[phase] +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - since).count();
    // The next Add starts where this one ended, so successive phases of a row leave no gap and
    // count no time twice.
    since = now;
  }
}

void PhaseClocks::EndJob(std::chrono::steady_clock::duration wall) {
  if (!running_) {
    return;
  }
  std::array<double, 3> spent{};
  double all = 0.0;
  for (ThreadTimes& thread : threads_) {
    for (std::size_t phase = 0; phase < spent.size(); ++phase) {
      spent[phase] += static_cast<double>(thread.Nanoseconds[phase]);
      all += static_cast<double>(thread.Nanoseconds[phase]);
    }
    thread = {};
  }
  // With no thread time recorded the shares below would divide by zero.
  if (all <= 0.0) {
    return;
  }
  const auto nanoseconds =
      static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count());
  for (std::size_t phase = 0; phase < spent.size(); ++phase) {
    // With a wall of 1000 ns and threads that spent 300, 1500 and 200, the phases get 150, 750 and
    // 100.
    totals_[phase] += static_cast<std::uint64_t>(std::llround(nanoseconds * spent[phase] / all));
  }
}

D3DPHASETIMES PhaseClocks::Take() {
  const D3DPHASETIMES times{true, totals_[kUpload], totals_[kDraw], totals_[kReadBack]};
  totals_ = {};
  return times;
}
