// SPDX-License-Identifier: Apache-2.0
#include "catalogue/test_names.h"

#include <algorithm>
#include <array>
#include <optional>

#include "catalogue/test_catalogue.h"

namespace {

// Converts between catalogue rows and test names through one table whose index is the row number.
// Parsing cuts the text at commas, resolves each item to a row and stops at the first fault, so an
// error comes with no rows. Rows keep the order in which they were given.
constexpr std::array<std::string_view, TestInfos.size()> kNames = {
#define TALUVIC_TEST(family, ...) #family,
#include "catalogue/test_catalogue.def"
#undef TALUVIC_TEST
};

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameLetters(std::string_view a, std::string_view b) {
  // The four-iterator form also compares lengths, so "Test" does not match "Test2".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return Lower(x) == Lower(y); });
}

std::optional<int32_t> NamedRow(std::string_view item) {
  const auto found = std::find_if(kNames.begin(), kNames.end(),
                                  [&](std::string_view name) { return SameLetters(name, item); });
  if (found == kNames.end()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(found - kNames.begin());
}

// A sign is no digit, so "-1" is looked up as a name and refused there.
bool AllDigits(std::string_view item) {
  return !item.empty() &&
         std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string TestName(int32_t row) {
  // at() throws std::out_of_range for a row outside the table; a negative one wraps to a huge
  // index.
  return std::string(kNames.at(static_cast<size_t>(row)));
}

std::string TestNamesText(const std::vector<int32_t>& rows) {
  std::string text;
  for (const int32_t row : rows) {
    text += (text.empty() ? "" : ",") + TestName(row);
  }
  return text;
}

TTestList ParseTestList(std::string_view text) {
  if (text.empty()) {
    return {{}, "no test given"};
  }
  TTestList list;
  std::optional<bool> numbers;  // the kind of the list's first item
  size_t start = 0;
  for (;;) {
    // With no comma left, this is text.size(), which marks the last item. After a trailing comma,
    // as in "1,", one more pass finds an empty item.
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    if (item.empty()) {
      return {{}, "a test is left out between commas"};
    }
    // The first item is compared with itself, so only later ones can differ in kind.
    if (numbers.value_or(AllDigits(item)) != AllDigits(item)) {
      return {{}, "names and catalogue rows mixed"};
    }
    numbers = AllDigits(item);
    std::optional<int32_t> row;
    if (*numbers) {
      // The length is tested first, so std::stoi cannot overflow: "01" is row 1, but "001" is
      // refused.
      if (item.size() > 2 || std::stoi(std::string(item)) >= static_cast<int>(kNames.size())) {
        return {{}, "there is no catalogue row " + std::string(item)};
      }
      row = std::stoi(std::string(item));
    } else {
      row = NamedRow(item);
      if (!row) {
        return {{}, "no test is named '" + std::string(item) + "'"};
      }
    }
    // Compares rows, not spellings, so "test2,TEST2" and "1,01" are both duplicates.
    if (std::find(list.Rows.begin(), list.Rows.end(), *row) != list.Rows.end()) {
      return {{}, (*numbers ? "row " + std::to_string(*row) : TestName(*row)) + " is given twice"};
    }
    list.Rows.push_back(*row);
    if (comma == text.size()) {
      return list;
    }
    start = comma + 1;
  }
}
