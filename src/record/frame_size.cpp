// SPDX-License-Identifier: Apache-2.0
#include "frame_size.h"

#include <charconv>

namespace {

bool ParseSide(const std::string& text, int32_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The end check rejects leftovers, such as the "x2" of "720x480x2"; an empty side or one beyond
  // int32_t sets ec.
  return ec == std::errc() && ptr == end && value >= 1;
}

}  // namespace

std::string FrameSizeText(int32_t width, int32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

bool ParseFrameSize(const std::string& text, int32_t& width, int32_t& height) {
  const size_t x = text.find('x');
  // The width is parsed first, so "720x0" returns false with width already set to 720.
  return x != std::string::npos && text.find_first_not_of("0123456789x") == std::string::npos &&
         ParseSide(text.substr(0, x), width) && ParseSide(text.substr(x + 1), height);
}
