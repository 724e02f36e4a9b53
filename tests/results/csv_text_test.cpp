// SPDX-License-Identifier: Apache-2.0
#include "csv_text.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvText, QuotesOnlyTheFieldsThatNeedIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},         {"", ""},
      {"a,b", "\"a,b\""},         {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},         {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},       {" padded", "\" padded\""},
      {"padded ", "\"padded \""}, {"in side", "in side"},
  };
  for (const auto& [field, written] : cases) {
    EXPECT_EQ(CsvText({{field}}), written + "\r\n") << field;
  }
  EXPECT_EQ(CsvText({{"a", "b,c", ""}, {"1", "2", "3"}}), "a,\"b,c\",\r\n1,2,3\r\n");
}

TEST(CsvText, NumbersReadBackExactly) {
  for (const double value :
       {0.1, 1.0 / 3.0, 176762.40263695925, 3.5604008660790225e-06, 1e300, -2.5}) {
    const std::string text = CsvNumber(value);
    EXPECT_EQ(text.find(','), std::string::npos) << text;
    EXPECT_EQ(std::stod(text), value) << text;
  }
  EXPECT_EQ(CsvNumber(1.0), "1");
  EXPECT_EQ(CsvNumber(std::nullopt), "");
}

}  // namespace
