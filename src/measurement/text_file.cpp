// SPDX-License-Identifier: Apache-2.0
// Reading /proc and /sys files whole, and the single numbers many of them hold.
#include "text_file.h"

#include <charconv>
#include <fstream>
#include <sstream>

std::optional<std::string> ReadTextFile(const std::string& path) {
  std::ifstream file(path);
  if (!file) {
    return std::nullopt;
  }
  std::ostringstream text;
  // An empty file sets the fail state of text, not of file, so it gives an empty string rather
  // than nothing.
  text << file.rdbuf();
  if (file.bad()) {
    return std::nullopt;
  }
  return text.str();
}

std::optional<int64_t> ParseWholeInteger(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\n");
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  text.remove_prefix(first);
  // A non-blank character was found above, so find_last_not_of cannot return npos here.
  text.remove_suffix(text.size() - text.find_last_not_of(" \t\n") - 1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text, as in "12 kHz", and values beyond int64_t both give nothing.
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}
