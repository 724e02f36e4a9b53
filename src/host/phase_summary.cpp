// SPDX-License-Identifier: Apache-2.0
#include "phase_summary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

// Turns the phase times of a sweep's runs into shares of the sampled time and into a line of whole
// percents. Each run's phases are summed, scaled to the length of its samples and added to the
// sweep's totals, which are divided by their sum at the end. Long runs therefore count for more
// than short ones. The line is built from those shares and is empty when there are none.
std::optional<TPhaseShares> SweepPhaseShares(const TSweepResult& sweep) {
  TPhaseShares seconds;
  for (const TRunResult& run : sweep.Runs) {
    // Only passes that also have a finished sample count, so both sums below cover the same
    // indexes.
    const auto samples = std::min(run.Phases.size(), static_cast<size_t>(run.SamplesDone));
    TPhaseTimes phases;
    double sampled = 0.0;
    for (size_t k = 0; k < samples; ++k) {
      phases.WallSeconds += run.Phases[k].WallSeconds;
      phases.UploadSeconds += run.Phases[k].UploadSeconds;
      phases.FilterSeconds += run.Phases[k].FilterSeconds;
      phases.ReadBackSeconds += run.Phases[k].ReadBackSeconds;
      sampled += run.Samples[k].Seconds;
    }
    // Without wall time there is nothing to scale by, and the weight would divide by zero.
    if (phases.WallSeconds <= 0.0) {
      continue;
    }
    // Samples of 2.0 s against passes of 1.6 s give 1.25, which stretches each phase to the
    // samples' time.
    const double weight = sampled / phases.WallSeconds;
    seconds.Filter += weight * phases.FilterSeconds;
    seconds.Upload += weight * phases.UploadSeconds;
    seconds.ReadBack += weight * phases.ReadBackSeconds;
    seconds.Host += weight * std::max(0.0, phases.HostSeconds());
  }
  const double all = seconds.Filter + seconds.Upload + seconds.ReadBack + seconds.Host;
  if (all <= 0.0) {
    return std::nullopt;
  }
  return TPhaseShares{seconds.Filter / all, seconds.Upload / all, seconds.ReadBack / all,
                      seconds.Host / all};
}

std::string PhaseSharesLine(const TSweepResult& sweep) {
  const std::optional<TPhaseShares> shares = SweepPhaseShares(sweep);
  if (!shares) {
    return {};
  }
  const std::array<const char*, 4> names{"filter", "upload", "read-back", "host"};
  const std::array<double, 4> percents{100.0 * shares->Filter, 100.0 * shares->Upload,
                                       100.0 * shares->ReadBack, 100.0 * shares->Host};
  // Rounded down, then the points left go to the largest remainders, so the line sums to 100.
  std::array<int, 4> whole{};
  std::array<size_t, 4> order{};
  for (size_t k = 0; k < percents.size(); ++k) {
    whole[k] = static_cast<int>(std::floor(percents[k]));
    order[k] = k;
  }
  // The stable sort settles equal remainders in the order of the names.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return percents[a] - whole[a] > percents[b] - whole[b];
  });
  // Shares of 50.6, 30.7, 10.4 and 8.3 round down to 98 in all; the 2 points left go to upload and
  // filter, giving 51, 31, 10 and 8.
  const int left = 100 - std::accumulate(whole.begin(), whole.end(), 0);
  for (int k = 0; k < left; ++k) {
    ++whole[order[static_cast<size_t>(k)]];
  }
  std::string line = "where the time goes:";
  for (size_t k = 0; k < names.size(); ++k) {
    line += (k == 0 ? " " : ", ") + std::string(names[k]) + " " + std::to_string(whole[k]) + "%";
  }
  return line;
}
