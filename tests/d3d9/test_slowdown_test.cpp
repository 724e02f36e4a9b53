// SPDX-License-Identifier: Apache-2.0
#include "d3d9/test_slowdown.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Runs a table of texts through ParseTestSlowdown, which accepts a positive, finite percent, alone
// or followed by @ and an adapter index, and refuses a text with anything left over.
TEST(TestSlowdown, ReadsAPercentAndTheAdapterItSlows) {
  struct TCase {
    const char* Text;
    std::optional<double> Percent;  // none: refused
    // None beside a Percent means the text named no adapter; in refused rows it is not compared.
    std::optional<UINT> Adapter;
  };
  const TCase cases[] = {
      {"20", 20.0, std::nullopt},  // the CPU device, as before adapters were named
      {"20@1", 20.0, 1u},
      {"12.5@0", 12.5, 0u},
      {"20@10", 20.0, 10u},
      {"0", std::nullopt, std::nullopt},
      {"-5@1", std::nullopt, std::nullopt},
      {"20@", std::nullopt, std::nullopt},
      {"20@x", std::nullopt, std::nullopt},
      {"20@1@2", std::nullopt, std::nullopt},
      {"20@-1", std::nullopt, std::nullopt},
      {"@1", std::nullopt, std::nullopt},
      {"20%", std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::optional<TestSlowdown> slowdown = ParseTestSlowdown(c.Text);
    // A mismatch ends the whole test here, so below both optionals hold a value and *c.Percent is
    // valid.
    ASSERT_EQ(slowdown.has_value(), c.Percent.has_value());
    if (slowdown) {
      // Exact comparison works because 20 and 12.5 have exact double values.
      EXPECT_EQ(slowdown->Percent, *c.Percent);
      EXPECT_EQ(slowdown->Adapter, c.Adapter);
    }
  }
  EXPECT_FALSE(ParseTestSlowdown(nullptr));
}

}  // namespace
