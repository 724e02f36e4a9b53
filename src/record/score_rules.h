// SPDX-License-Identifier: Apache-2.0
// The rules of a sweep's scores, stated once: a run's share of its block score, a score as
// it is shown, and the work a frame is. A block's score and a test's total are sums of
// these (sweep_result.h).
#pragma once

#include <cstdint>

// A run's share of its block score: ((2t+1) * fps * (2r+1) * (2r+1)) / 9,
// evaluated in that order so the result is the same to the last bit.
double RunScore(double fps, int radius, int temporal);

// trunc(x + 0.5) toward zero: halves go upward for the non-negative scores.
int64_t RoundScore(double score);

// The candidate samples one pass weighs: each of the frame's 3 W H samples has
// (2t + 1)(2r + 1)^2 candidates.
double CandidateSamplesPerFrame(int32_t frameWidth, int32_t frameHeight, int32_t radius,
                                int32_t temporal);
