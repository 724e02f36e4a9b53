// SPDX-License-Identifier: Apache-2.0
#include "cli_options.h"

#include <gtest/gtest.h>

namespace {

TEST(CliOptions, DefaultsAndGoodValues) {
  const auto defaults = ParseCliOptions({});
  ASSERT_TRUE(defaults.Options);
  EXPECT_EQ(defaults.Options->FrameWidth, 720);
  EXPECT_EQ(defaults.Options->FrameHeight, 480);
  EXPECT_EQ(defaults.Options->Adapter, "0");
  EXPECT_EQ(defaults.Options->SampleSeconds, 1.0);
  EXPECT_TRUE(defaults.Options->Verify);

  const auto parsed = ParseCliOptions(
      {"--size", "1440x1080", "--adapter", "6d657361-3232-2e33-2e36-000000000000", "--json",
       "out.json", "--sample-seconds", "0.05", "--list-adapters", "--tests", "3,0", "--no-verify"});
  ASSERT_TRUE(parsed.Options) << parsed.Error;
  EXPECT_EQ(parsed.Options->FrameWidth, 1440);
  EXPECT_EQ(parsed.Options->FrameHeight, 1080);
  EXPECT_EQ(parsed.Options->Adapter, "6d657361-3232-2e33-2e36-000000000000");
  EXPECT_EQ(parsed.Options->JsonFile, "out.json");
  EXPECT_EQ(parsed.Options->SampleSeconds, 0.05);
  EXPECT_TRUE(parsed.Options->ListAdapters);
  EXPECT_FALSE(parsed.Options->Verify);
  EXPECT_EQ(parsed.Options->Tests, (std::vector<int32_t>{3, 0}));
  EXPECT_EQ(defaults.Options->Tests, (std::vector<int32_t>{1, 2, 3}));

  EXPECT_FALSE(defaults.Options->NoStore);
  EXPECT_EQ(defaults.Options->TolerancePercent, 5.0);
  const auto results = ParseCliOptions({"--results-db", "r.sqlite", "--no-store", "--compare",
                                        "last", "--against", "7", "--tolerance", "12.5"});
  ASSERT_TRUE(results.Options) << results.Error;
  EXPECT_EQ(results.Options->ResultsDb, "r.sqlite");
  EXPECT_TRUE(results.Options->NoStore);
  EXPECT_EQ(results.Options->Compare, "last");
  EXPECT_EQ(results.Options->Against, "7");
  EXPECT_EQ(results.Options->TolerancePercent, 12.5);
  EXPECT_EQ(defaults.Options->Repeat, 1);
  const auto repeated = ParseCliOptions({"--repeat", "100", "--compare", "history"});
  ASSERT_TRUE(repeated.Options) << repeated.Error;
  EXPECT_EQ(repeated.Options->Repeat, 100);
  EXPECT_EQ(repeated.Options->Compare, "history");
  const auto exported = ParseCliOptions({"--export", "12", "--json", "12.json"});
  ASSERT_TRUE(exported.Options) << exported.Error;
  EXPECT_EQ(exported.Options->Export, 12);

  const auto push = ParseCliOptions({"--results-db", "r.sqlite", "--push", "host=db"});
  ASSERT_TRUE(push.Options) << push.Error;
  EXPECT_EQ(push.Options->FleetUrl, "host=db");
  const auto hostHistory = ParseCliOptions({"--history", "--fleet", "--host", "bench-b"});
  ASSERT_TRUE(hostHistory.Options) << hostHistory.Error;
  EXPECT_EQ(hostHistory.Options->Host, "bench-b");

  // A value attached with "=", as the other programs take it.
  const auto attached = ParseCliOptions({"--size=64x32", "--tests=2"});
  ASSERT_TRUE(attached.Options) << attached.Error;
  EXPECT_EQ(attached.Options->FrameWidth, 64);
  EXPECT_EQ(attached.Options->FrameHeight, 32);
  EXPECT_EQ(attached.Options->Tests, (std::vector<int32_t>{2}));
  const auto attachedUrl = ParseCliOptions({"--push=host=db"});
  ASSERT_TRUE(attachedUrl.Options) << attachedUrl.Error;
  EXPECT_EQ(attachedUrl.Options->FleetUrl, "host=db");

  const auto tiny = ParseCliOptions({"--size", "1x1"});
  ASSERT_TRUE(tiny.Options);
  EXPECT_EQ(tiny.Options->FrameWidth, 1);
  EXPECT_EQ(tiny.Options->FrameHeight, 1);
}

TEST(CliOptions, BadInputNamesTheOptionAndTheValue) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--size", "720"}, "--size: bad value '720'"},
      {{"--size=720"}, "--size: bad value '720'"},
      {{"--size="}, "--size: bad value ''"},
      {{"--history=yes"}, "--history takes no value"},
      {{"--size", "0x480"}, "--size: bad value '0x480'"},
      {{"--size", "720x-4"}, "--size: bad value '720x-4'"},
      {{"--size", "720x480x2"}, "--size: bad value '720x480x2'"},
      {{"--size", "axb"}, "--size: bad value 'axb'"},
      {{"--sample-seconds", "-1"}, "--sample-seconds: bad value '-1'"},
      {{"--sample-seconds", "0"}, "--sample-seconds: bad value '0'"},
      {{"--sample-seconds", "fast"}, "--sample-seconds: bad value 'fast'"},
      {{"--sample-seconds", "nan"}, "--sample-seconds: bad value 'nan'"},
      {{"--json"}, "--json: missing value"},
      {{"--tests", ""}, "--tests: bad value ''"},
      {{"--tests", "1,4"}, "--tests: bad value '1,4'"},
      {{"--tests", "2,2"}, "--tests: bad value '2,2'"},
      {{"--tests", "1,,2"}, "--tests: bad value '1,,2'"},
      {{"--tests", "-1"}, "--tests: bad value '-1'"},
      {{"--export", "0"}, "--export: bad value '0'"},
      {{"--export", "last"}, "--export: bad value 'last'"},
      {{"--export", "3"}, "--export: needs --json FILE"},
      {{"--tolerance", "-1"}, "--tolerance: bad value '-1'"},
      {{"--tolerance", "100"}, "--tolerance: bad value '100'"},
      {{"--against", "a.json"}, "--against: needs --compare BASELINE"},
      {{"--history", "--compare", "a", "--against", "b"}, "each do one thing"},
      {{"--history", "--list-adapters"}, "each do one thing"},
      {{"--repeat", "0"}, "--repeat: bad value '0' (expected a number of sweeps from 1 to 100)"},
      {{"--repeat", "101"}, "--repeat: bad value '101'"},
      {{"--repeat", "2x"}, "--repeat: bad value '2x'"},
      {{"--repeat", "2", "--json", "a.json"}, "--repeat: --json FILE holds one sweep"},
      {{"--repeat", "2", "--history"}, "--repeat: repeats a sweep"},
      {{"--compare", "a", "--against", "history"}, "--against: bad value 'history'"},
      {{"--push", "--json", "a.json"},
       "--push: sends the stored sweeps and does nothing else; "
       "--json does not go with it"},
      {{"--push", "--compare", "last"}, "--compare does not go with it"},
      {{"--push", "--size", "16x8"}, "--size does not go with it"},
      {{"--push", "--tests", "1", "--results-db", "s.sqlite"}, "--tests does not go with it"},
      {{"--no-verify", "--push"}, "--no-verify does not go with it"},
      {{"--push", "--fleet"}, "--fleet does not go with it"},
      {{"--push", "--host", "a"}, "--host does not go with it"},
      {{"--host", "a"}, "--host: goes with --history --fleet or --compare last --fleet"},
  };
  for (const auto& [args, expected] : cases) {
    const auto parsed = ParseCliOptions(args);
    EXPECT_FALSE(parsed.Options) << args[0];
    EXPECT_NE(parsed.Error.find(expected), std::string::npos) << parsed.Error;
    EXPECT_NE(parsed.Error.find("--help"), std::string::npos) << parsed.Error;
    EXPECT_EQ(parsed.Error.find('\n'), std::string::npos) << parsed.Error;
  }
}

}  // namespace
