// SPDX-License-Identifier: Apache-2.0
// The exact distribution of U by counting arrangements, and the normal approximation.
#include "rank_test.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

constexpr size_t kMaxExactSide = 30;

// ways[u]: how many of the C(n+m, n) orderings of n current and m baseline samples give U = u.
std::vector<double> ArrangementsByU(size_t n, size_t m) {
  // Built up one current sample at a time: adding the k-th current sample to an ordering of
  // k-1 current and m baseline samples raises U by the number of baseline samples below it.
  std::vector<std::vector<double>> previous(m + 1);
  for (size_t j = 0; j <= m; ++j) {
    previous[j] = {1.0};  // no current samples: U = 0
  }
  for (size_t i = 1; i <= n; ++i) {
    std::vector<std::vector<double>> next(m + 1);
    next[0] = {1.0};
    for (size_t j = 1; j <= m; ++j) {
      // The largest sample is either current (above all j baseline samples: U += j) or
      // baseline (U unchanged).
      const std::vector<double>& withCurrentTop = previous[j];
      const std::vector<double>& withBaselineTop = next[j - 1];
      std::vector<double> ways(std::max(withCurrentTop.size() + j, withBaselineTop.size()), 0.0);
      for (size_t u = 0; u < withCurrentTop.size(); ++u) {
        ways[u + j] += withCurrentTop[u];
      }
      for (size_t u = 0; u < withBaselineTop.size(); ++u) {
        ways[u] += withBaselineTop[u];
      }
      next[j] = std::move(ways);
    }
    previous = std::move(next);
  }
  return previous[m];
}

double NormalUpperTail(double z) {
  return 0.5 * std::erfc(z / std::sqrt(2.0));
}

}  // namespace

TRankTest MannWhitney(std::span<const double> baseline, std::span<const double> current) {
  TRankTest test;
  for (const double c : current) {
    for (const double b : baseline) {
      test.U += c > b ? 1.0 : c == b ? 0.5 : 0.0;
    }
  }
  std::map<double, double> counts;
  for (const double value : baseline) {
    ++counts[value];
  }
  for (const double value : current) {
    ++counts[value];
  }
  // Tie correction: the sum over groups of equal values of t^3 - t.
  double tieTerm = 0.0;
  for (const auto& [value, count] : counts) {
    tieTerm += count * count * count - count;
  }
  const size_t n = current.size();
  const size_t m = baseline.size();
  if (tieTerm == 0.0 && n <= kMaxExactSide && m <= kMaxExactSide) {
    const std::vector<double> ways = ArrangementsByU(n, m);
    double all = 0.0;
    for (const double count : ways) {
      all += count;
    }
    const size_t u = static_cast<size_t>(test.U);
    double atMost = 0.0;
    for (size_t k = 0; k <= u; ++k) {
      atMost += ways[k];
    }
    test.PLower = atMost / all;
    test.PHigher = (all - atMost + ways[u]) / all;
    test.Exact = true;
    test.SmallestP = 1.0 / all;
    return test;
  }
  const double pairs = static_cast<double>(n * m);
  const double all = static_cast<double>(n + m);
  const double variance = pairs / 12.0 * ((all + 1.0) - tieTerm / (all * (all - 1.0)));
  const double mean = pairs / 2.0;
  if (variance <= 0.0) {
    return test;  // every sample equal: nothing to tell
  }
  const double sd = std::sqrt(variance);
  test.PLower = NormalUpperTail((mean - test.U - 0.5) / sd);
  test.PHigher = NormalUpperTail((test.U - mean - 0.5) / sd);
  test.SmallestP = NormalUpperTail((mean - 0.5) / std::sqrt(pairs * (all + 1.0) / 12.0));
  return test;
}
