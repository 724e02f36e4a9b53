// SPDX-License-Identifier: Apache-2.0
// Sample rates (frames per second) of one catalogue test, Test3 Ver.110227B, in three
// sweeps of the CPU device on the 2-core development machine at 180x120 with 0.2 s samples,
// while other engineers built on it (load average about 13): two sweeps back to back, then
// one beside two more busy loops. The calibration is the median of five taken before and
// five after each sweep (under the same load), in steps per second.
#pragma once

#include <vector>

namespace real_sweeps {

// Runs in the sweep's order: t = 0..2, r = 1..4 within each.
inline const std::vector<std::vector<double>> kFirst{
    {3312.8, 3655.9, 3698.1, 3558.7},  // r=1 t=0
    {1417.4, 1667.4, 1491.0, 1507.1},  // r=2 t=0
    {892.6, 806.1, 648.3, 828.1},      // r=3 t=0
    {403.0, 444.4, 485.0, 480.9},      // r=4 t=0
    {1142.5, 1282.3, 1179.7, 1132.4},  // r=1 t=1
    {466.6, 388.0, 372.5, 357.5},      // r=2 t=1
    {207.6, 188.8, 213.4, 187.2},      // r=3 t=1
    {63.3, 67.9, 54.5, 62.5},          // r=4 t=1
    {1003.5, 1002.1, 888.0, 1031.8},   // r=1 t=2
    {199.0, 172.4, 228.9, 259.5},      // r=2 t=2
    {63.2, 60.0, 64.0, 59.8},          // r=3 t=2
    {38.4, 34.1, 37.9, 34.7},          // r=4 t=2
};

inline const std::vector<std::vector<double>> kSecond{
    {4213.8, 4200.4, 4289.1, 4187.4},  // r=1 t=0
    {1884.8, 1863.3, 2064.6, 1874.9},  // r=2 t=0
    {1089.6, 1011.9, 806.9, 1018.0},   // r=3 t=0
    {450.0, 466.9, 508.3, 528.2},      // r=4 t=0
    {1280.9, 1432.4, 1425.0, 1299.4},  // r=1 t=1
    {444.6, 376.6, 402.2, 423.3},      // r=2 t=1
    {167.9, 186.2, 189.2, 217.9},      // r=3 t=1
    {68.4, 72.8, 64.1, 60.9},          // r=4 t=1
    {748.0, 782.7, 750.9, 726.0},      // r=1 t=2
    {198.8, 187.6, 188.5, 234.8},      // r=2 t=2
    {56.4, 64.1, 74.0, 59.4},          // r=3 t=2
    {39.7, 35.5, 33.3, 34.2},          // r=4 t=2
};
inline constexpr double kSecondCalibration = 1.128e+08;

inline const std::vector<std::vector<double>> kLoaded{
    {1593.9, 1876.7, 2287.0, 2646.3},  // r=1 t=0
    {1534.7, 848.7, 1124.0, 1140.6},   // r=2 t=0
    {549.5, 715.4, 450.5, 583.8},      // r=3 t=0
    {70.0, 84.1, 105.2, 272.6},        // r=4 t=0
    {544.7, 338.2, 288.0, 322.2},      // r=1 t=1
    {84.2, 89.8, 68.7, 99.4},          // r=2 t=1
    {63.3, 94.7, 138.9, 113.5},        // r=3 t=1
    {23.9, 23.3, 13.4, 24.5},          // r=4 t=1
    {283.6, 366.3, 509.0, 226.3},      // r=1 t=2
    {207.1, 53.7, 67.1, 162.4},        // r=2 t=2
    {22.1, 15.1, 33.3, 23.6},          // r=3 t=2
    {24.2, 20.7, 19.8, 14.9},          // r=4 t=2
};
inline constexpr double kLoadedCalibration = 5.688e+07;

}  // namespace real_sweeps
