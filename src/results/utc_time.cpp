// SPDX-License-Identifier: Apache-2.0
#include "utc_time.h"

#include <ctime>

namespace {

constexpr size_t kLength = 20;  // "2026-12-15T08:10:00Z"

}  // namespace

std::string UtcText(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::seconds>(time));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  std::string text(kLength + 1, '\0');
  text.resize(std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &utc));
  return text;
}

std::optional<std::chrono::system_clock::time_point> ParseUtcText(std::string_view text) {
  std::tm utc{};
  const std::string copy(text);
  const char* end = strptime(copy.c_str(), "%Y-%m-%dT%H:%M:%SZ", &utc);
  if (text.size() != kLength || end != copy.c_str() + copy.size()) {
    return std::nullopt;
  }
  // The clock counts nanoseconds in 64 bits: it holds the years 1678 to 2261 only.
  constexpr std::time_t kLimit =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::duration::max())
          .count();
  const std::time_t seconds = timegm(&utc);
  if (seconds < -kLimit || seconds > kLimit) {
    return std::nullopt;
  }
  const auto time = std::chrono::system_clock::from_time_t(seconds);
  // strptime takes "2026-02-31" and timegm moves it on: only a text that comes back as it
  // was is a time.
  return UtcText(time) == text ? std::optional(time) : std::nullopt;
}
