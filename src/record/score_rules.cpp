// SPDX-License-Identifier: Apache-2.0
#include "score_rules.h"

#include <cmath>

// Computes scores and work counts in double; dividing by 9 makes a run at r = 1, t = 0 score its
// plain fps.
double RunScore(double fps, int radius, int temporal) {
  const double span = 2 * radius + 1;
  return ((2 * temporal + 1) * fps * span * span) / 9.0;
}

int64_t RoundScore(double score) {
  return static_cast<int64_t>(std::trunc(score + 0.5));
}

double CandidateSamplesPerFrame(int32_t frameWidth, int32_t frameHeight, int32_t radius,
                                int32_t temporal) {
  // Double also keeps large products from overflowing: 1920 x 1080 at r = 4, t = 2 gives
  // 2,519,424,000, beyond int32_t.
  const double side = 2.0 * radius + 1.0;
  return 3.0 * frameWidth * frameHeight * (2.0 * temporal + 1.0) * side * side;
}
