// SPDX-License-Identifier: Apache-2.0
#include "csv_text.h"

#include <charconv>

namespace {

// Joins cells into CSV lines, with Field quoting only the cells a reader could otherwise split or
// trim; CsvNumber makes cells of numbers beforehand.
std::string Field(const std::string& text) {
  const bool quoted = text.find_first_of(",\"\r\n") != std::string::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quoted) {
    return text;
  }
  std::string field = "\"";
  for (const char c : text) {
    field += c == '"' ? "\"\"" : std::string(1, c);
  }
  return field + "\"";
}

}  // namespace

std::string CsvText(const TCsvRows& rows) {
  std::string text;
  for (const std::vector<std::string>& row : rows) {
    for (size_t k = 0; k < row.size(); ++k) {
      text += (k == 0 ? "" : ",") + Field(row[k]);
    }
    text += "\r\n";
  }
  return text;
}

std::string CsvNumber(const std::optional<double>& value) {
  if (!value) {
    return {};
  }
  // The shortest form of a double takes at most 24 characters, so the buffer suffices and the
  // error needs no check.
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, *value);
  return std::string(text, end);
}
