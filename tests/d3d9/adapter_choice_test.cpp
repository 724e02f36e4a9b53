// SPDX-License-Identifier: Apache-2.0
#include "d3d9/adapter_choice.h"

#include <gtest/gtest.h>

namespace {

// Checks how a choice string becomes an adapter index, and that a UUID survives being written and
// read back. Card builds adapters that differ only in the last UUID byte, so a test can tell which
// of two twins a UUID picked.
D3DADAPTER_IDENTIFIER9 Card(std::uint8_t last) {
  D3DADAPTER_IDENTIFIER9 card{"Card", 0x1002, 0x73bf, {}, D3DADAPTERKIND::Discrete};
  card.DeviceIdentifier = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0,
                           0,    1,    2,    3,    4,    5,    6,    last};
  return card;
}

TEST(ChooseAdapter, TakesTheDefaultAnIndexOrAUuid) {
  const D3DADAPTER_IDENTIFIER9 twins[] = {Card(7), Card(8)};
  struct Case {
    const char* Choice;
    std::optional<UINT> Adapter;
  };
  // With two twins the valid indices are 0 and 1, so "2" is one past the end. A UUID ending in 08
  // is Card(8) at index 1, while 09 matches neither.
  const Case cases[] = {
      {"", 0},
      {"1", 1},
      {"2", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"-1", std::nullopt},
      {"12345678-9abc-def0-0001-020304050608", 1},
      {"12345678-9ABC-DEF0-0001-020304050607", 0},
      {"12345678-9abc-def0-0001-020304050609", std::nullopt},
      {"123456789abcdef00001020304050607", std::nullopt},
      {"12345678-9abc-def0-0001-02030405060g", std::nullopt},
  };
  for (const Case& c : cases) {
    const AdapterChoice chosen = ChooseAdapter(twins, c.Choice);
    EXPECT_EQ(chosen.Adapter, c.Adapter) << c.Choice;
    // An error text and an index exclude each other: a row expects exactly one of them.
    EXPECT_EQ(chosen.Error.empty(), c.Adapter.has_value()) << c.Choice << ": " << chosen.Error;
  }
}

TEST(ChooseAdapter, FailsWithoutAdapters) {
  const AdapterChoice chosen = ChooseAdapter({}, "");
  EXPECT_FALSE(chosen.Adapter);
  EXPECT_EQ(chosen.Error, "no adapter can run the benchmark");
}

TEST(FormatUuid, WritesWhatParseUuidReads) {
  const auto uuid = Card(0xff).DeviceIdentifier;
  EXPECT_EQ(FormatUuid(uuid), "12345678-9abc-def0-0001-0203040506ff");
  EXPECT_EQ(ParseUuid(FormatUuid(uuid)), uuid);
}

}  // namespace
