// SPDX-License-Identifier: Apache-2.0
#include "limits_summary.h"

#include <cmath>

namespace {

// Joins the shares that are present into one line, adding separators only between parts that
// exist. Percent rounds to a whole number, so 0.376 reads 38%.
std::string Percent(double share) {
  return std::to_string(std::lround(100.0 * share)) + "%";
}

}  // namespace

std::string LimitSharesLine(const TSweepResult& sweep) {
  const std::optional<TLimitShares> shares = SweepLimitShares(sweep);
  return shares ? LimitSharesText(*shares) : std::string();
}

std::string LimitSharesText(const TLimitShares& shares) {
  std::string line;
  if (shares.Filter) {
    line = "filter at " + Percent(*shares.Filter) + " of this device's arithmetic peak";
  }
  // Built apart from the line so that one closing phrase serves either or both transfers:
  // read-back alone at 0.5 gives "read-back at 50% of its bandwidth".
  std::string transfers;
  if (shares.Upload) {
    transfers = "upload at " + Percent(*shares.Upload);
  }
  if (shares.ReadBack) {
    transfers += (transfers.empty() ? "" : " and ") + std::string("read-back at ") +
                 Percent(*shares.ReadBack);
  }
  if (!transfers.empty()) {
    line += (line.empty() ? "" : "; ") + transfers + " of its bandwidth";
  }
  return line;
}
