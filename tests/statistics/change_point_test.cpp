// SPDX-License-Identifier: Apache-2.0
// The latest level of a series of sweeps: steps that a regression or a new driver makes are
// found, the scatter of a steady machine and a single stray sweep are not steps.
#include "change_point.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// `count` levels about `level`, scattered by up to 1.5% in a fixed pattern.
std::vector<double> Level(double level, int count) {
  const double pattern[] = {0.004, -0.012, 0.015, -0.003, 0.009, -0.015, 0.001, 0.012, -0.008};
  std::vector<double> values;
  for (int k = 0; k < count; ++k) {
    values.push_back(level + pattern[k % 9]);
  }
  return values;
}

std::vector<double> Joined(std::initializer_list<std::vector<double>> parts) {
  std::vector<double> values;
  for (const std::vector<double>& part : parts) {
    values.insert(values.end(), part.begin(), part.end());
  }
  return values;
}

TEST(ChangePoint, FindsTheLatestLevel) {
  const struct {
    const char* Name;
    std::vector<double> Values;
    size_t Start;
  } cases[] = {
      {"steady", Level(0.0, 30), 0},
      {"one stray sweep", Joined({Level(0.0, 12), {0.3}, Level(0.0, 12)}), 0},
      {"a stray sweep last", Joined({Level(0.0, 12), {-0.3}}), 0},
      {"a stray sweep, then two", Joined({Level(0.0, 12), {-0.3}, Level(0.0, 2)}), 0},
      {"a 20% loss", Joined({Level(0.0, 10), Level(-0.22, 10)}), 10},
      {"three sweeps after a loss", Joined({Level(0.0, 10), Level(-0.22, 3)}), 10},
      {"a loss, then back", Joined({Level(0.0, 10), Level(-0.22, 6), Level(0.0, 4)}), 16},
      {"two gains", Joined({Level(0.0, 8), Level(0.1, 8), Level(0.2, 8)}), 16},
      {"under the least height", Joined({Level(0.0, 10), Level(0.02, 10)}), 0},
      {"too few to tell", {0.0, 0.0, 0.2, 0.2, 0.2}, 0},
      {"none", {}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LatestLevelStart(c.Values), c.Start) << c.Name;
  }
}

}  // namespace
