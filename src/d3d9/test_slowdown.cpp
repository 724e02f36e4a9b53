// SPDX-License-Identifier: Apache-2.0
#include "d3d9/test_slowdown.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

// Parses a percent with an optional adapter index, and keeps the environment's setting for the
// life of the process. Each number must use up its part of the text: "5@1" gives 5 percent on
// adapter 1, while "5%", "5@" and "0" give none.
std::optional<TestSlowdown> ParseTestSlowdown(const char* text) {
  if (text == nullptr) {
    return std::nullopt;
  }
  const std::string_view whole(text);
  // Without an '@', find returns npos and substr takes the whole text; the size comparison below
  // relies on this.
  const std::string_view percent = whole.substr(0, whole.find('@'));
  TestSlowdown slowdown;
  const auto [end, error] =
      std::from_chars(percent.data(), percent.data() + percent.size(), slowdown.Percent);
  // from_chars also reads "inf" and "nan", hence the isfinite test.
  if (error != std::errc() || end != percent.data() + percent.size() ||
      !std::isfinite(slowdown.Percent) || slowdown.Percent <= 0.0) {
    return std::nullopt;
  }
  if (percent.size() < whole.size()) {
    const std::string_view adapter = whole.substr(percent.size() + 1);
    UINT index = 0;
    const auto [last, bad] =
        std::from_chars(adapter.data(), adapter.data() + adapter.size(), index);
    if (adapter.empty() || bad != std::errc() || last != adapter.data() + adapter.size()) {
      return std::nullopt;
    }
    slowdown.Adapter = index;
  }
  return slowdown;
}

std::optional<TestSlowdown> TestSlowdownSetting() {
  // A function-local static is initialised once even with several threads calling, so later
  // changes to the variable go unseen.
  static const std::optional<TestSlowdown> setting =
      ParseTestSlowdown(std::getenv("TALUVIC_SLOWDOWN"));
  return setting;
}
