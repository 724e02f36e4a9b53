// SPDX-License-Identifier: Apache-2.0
#include "cli_options.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An option and its value; no value for a switch.
using TArgs = std::vector<std::pair<std::string, std::optional<std::string>>>;

std::vector<std::string> Separate(const TArgs& args) {
  std::vector<std::string> line;
  for (const auto& [option, value] : args) {
    line.push_back(option);
    if (value) {
      line.push_back(*value);
    }
  }
  return line;
}

std::vector<std::string> Joined(const TArgs& args) {
  std::vector<std::string> line;
  for (const auto& [option, value] : args) {
    line.push_back(value ? option + "=" + *value : option);
  }
  return line;
}

TEST(CliOptions, Defaults) {
  const auto defaults = ParseCliOptions({});
  ASSERT_TRUE(defaults.Options) << defaults.Error;
  EXPECT_EQ(defaults.Options->FrameWidth, 720);
  EXPECT_EQ(defaults.Options->FrameHeight, 480);
  EXPECT_EQ(defaults.Options->Adapter, "0");
  EXPECT_EQ(defaults.Options->SampleSeconds, 1.0);
  EXPECT_EQ(defaults.Options->Tests, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_TRUE(defaults.Options->Verify);
  EXPECT_FALSE(defaults.Options->NoStore);
  EXPECT_EQ(defaults.Options->TolerancePercent, 5.0);
  EXPECT_EQ(defaults.Options->Repeat, 1);
}

// Every option, its value after it and joined to it by '=' alike.
TEST(CliOptions, EveryOptionInBothForms) {
  using TCheck = std::function<void(const TCliOptions&)>;
  const std::vector<std::pair<TArgs, TCheck>> cases = {
      {{{"--size", "1440x1080"}},
       [](const TCliOptions& o) {
         EXPECT_EQ(o.FrameWidth, 1440);
         EXPECT_EQ(o.FrameHeight, 1080);
       }},
      {{{"--size", "1x1"}},
       [](const TCliOptions& o) { EXPECT_EQ(o.FrameWidth * o.FrameHeight, 1); }},
      {{{"--adapter", "6d657361-3232-2e33-2e36-000000000000"}},
       [](const TCliOptions& o) { EXPECT_EQ(o.Adapter, "6d657361-3232-2e33-2e36-000000000000"); }},
      {{{"--list-adapters", {}}}, [](const TCliOptions& o) { EXPECT_TRUE(o.ListAdapters); }},
      {{{"--json", "out.json"}}, [](const TCliOptions& o) { EXPECT_EQ(o.JsonFile, "out.json"); }},
      {{{"--sample-seconds", "0.05"}},
       [](const TCliOptions& o) { EXPECT_EQ(o.SampleSeconds, 0.05); }},
      {{{"--no-verify", {}}}, [](const TCliOptions& o) { EXPECT_FALSE(o.Verify); }},
      {{{"--results-db", "r.sqlite"}, {"--no-store", {}}},
       [](const TCliOptions& o) {
         EXPECT_EQ(o.ResultsDb, "r.sqlite");
         EXPECT_TRUE(o.NoStore);
       }},
      {{{"--history", {}}}, [](const TCliOptions& o) { EXPECT_TRUE(o.History); }},
      {{{"--export", "12"}, {"--json", "12.json"}},
       [](const TCliOptions& o) { EXPECT_EQ(o.Export, 12); }},
      {{{"--compare", "last"}, {"--against", "7"}, {"--tolerance", "12.5"}},
       [](const TCliOptions& o) {
         EXPECT_EQ(o.Compare, "last");
         EXPECT_EQ(o.Against, "7");
         EXPECT_EQ(o.TolerancePercent, 12.5);
       }},
      {{{"--repeat", "100"}, {"--compare", "history"}},
       [](const TCliOptions& o) {
         EXPECT_EQ(o.Repeat, 100);
         EXPECT_EQ(o.Compare, "history");
       }},
      {{{"--results-db", "r.sqlite"}, {"--push", "host=db"}},
       [](const TCliOptions& o) {
         EXPECT_TRUE(o.Push);
         EXPECT_EQ(o.FleetUrl, "host=db");
       }},
      {{{"--push", {}}},
       [](const TCliOptions& o) {
         EXPECT_TRUE(o.Push);
         EXPECT_EQ(o.FleetUrl, "");
       }},
      {{{"--history", {}}, {"--fleet", "postgresql://db/t"}, {"--host", "bench-b"}},
       [](const TCliOptions& o) {
         EXPECT_TRUE(o.Fleet);
         EXPECT_EQ(o.FleetUrl, "postgresql://db/t");
         EXPECT_EQ(o.Host, "bench-b");
       }},
      {{{"--compare", "median"}, {"--fleet", {}}, {"--tests", "Test1"}},
       [](const TCliOptions& o) {
         EXPECT_TRUE(o.Fleet);
         EXPECT_EQ(o.FleetUrl, "");
         EXPECT_EQ(o.Tests, std::vector<int32_t>{0});
       }},
      {{{"--help", {}}}, [](const TCliOptions& o) { EXPECT_TRUE(o.Help); }},
      {{{"-h", {}}}, [](const TCliOptions& o) { EXPECT_TRUE(o.Help); }},
      {{{"--version", {}}}, [](const TCliOptions& o) { EXPECT_TRUE(o.Version); }},
      // The last of an option given twice holds.
      {{{"--size", "8x8"}, {"--size", "16x4"}},
       [](const TCliOptions& o) { EXPECT_EQ(o.FrameWidth, 16); }},
  };
  for (const auto& [args, check] : cases) {
    SCOPED_TRACE(testing::PrintToString(Separate(args)));
    const auto separate = ParseCliOptions(Separate(args));
    const auto joined = ParseCliOptions(Joined(args));
    ASSERT_TRUE(separate.Options) << separate.Error;
    ASSERT_TRUE(joined.Options) << joined.Error;
    check(*separate.Options);
    EXPECT_EQ(*joined.Options, *separate.Options);
  }
}

// Names as people give them, rows from 0 as scripts always have.
TEST(CliOptions, TestsByNameOrByRow) {
  const std::vector<std::pair<std::string, std::vector<int32_t>>> cases = {
      {"Test2,Test4", {1, 3}}, {"test4,TEST1", {3, 0}}, {"Test3", {2}},
      {"1,3", {1, 3}},         {"3,0", {3, 0}},         {"0,1,2,3", {0, 1, 2, 3}},
  };
  for (const auto& [list, rows] : cases) {
    const auto parsed = ParseCliOptions({"--tests", list});
    ASSERT_TRUE(parsed.Options) << parsed.Error;
    EXPECT_EQ(parsed.Options->Tests, rows) << list;
  }
}

TEST(CliOptions, BadInputNamesTheOptionAndTheValue) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--size", "720"}, "--size: bad value '720'"},
      {{"--size=720"}, "--size: bad value '720'"},
      {{"--size="}, "--size: bad value ''"},
      {{"--history=yes"}, "unexpected value after '--history'"},
      {{"--size", "0x480"}, "--size: bad value '0x480'"},
      {{"--size", "720x-4"}, "--size: bad value '720x-4'"},
      {{"--size", "720x480x2"}, "--size: bad value '720x480x2'"},
      {{"--size", "axb"}, "--size: bad value 'axb'"},
      {{"--sample-seconds", "-1"}, "--sample-seconds: bad value '-1'"},
      {{"--sample-seconds", "0"}, "--sample-seconds: bad value '0'"},
      {{"--sample-seconds", "fast"}, "--sample-seconds: bad value 'fast'"},
      {{"--sample-seconds", "nan"}, "--sample-seconds: bad value 'nan'"},
      {{"--json"}, "missing value after '--json'"},
      {{"--tests", ""}, "--tests: bad value '': no test given"},
      {{"--tests", "1,4"}, "--tests: bad value '1,4': there is no catalogue row 4"},
      {{"--tests", "2,2"}, "--tests: bad value '2,2': row 2 is given twice"},
      {{"--tests", "Test2,test2"}, "--tests: bad value 'Test2,test2': Test2 is given twice"},
      {{"--tests", "Test2,3"}, "--tests: bad value 'Test2,3': names and catalogue rows mixed"},
      {{"--tests", "1,Test4"}, "--tests: bad value '1,Test4': names and catalogue rows mixed"},
      {{"--tests", "Test5"}, "--tests: bad value 'Test5': no test is named 'Test5'"},
      {{"--tests", "Test2 "}, "no test is named 'Test2 '"},
      {{"--tests", "1,,2"}, "--tests: bad value '1,,2': a test is left out between commas"},
      {{"--tests", "-1"}, "--tests: bad value '-1'"},
      {{"--tests=999999999999"}, "there is no catalogue row 999999999999"},
      {{"--export", "0"}, "--export: bad value '0'"},
      {{"--export", "last"}, "--export: bad value 'last'"},
      {{"--export", "3"}, "--export: needs --json FILE"},
      {{"--tolerance", "-1"}, "--tolerance: bad value '-1'"},
      {{"--tolerance=100"}, "--tolerance: bad value '100'"},
      {{"--against", "a.json"}, "--against: needs --compare BASELINE"},
      {{"--history", "--compare", "a", "--against", "b"}, "each do one thing"},
      {{"--history", "--list-adapters"}, "each do one thing"},
      {{"--repeat", "0"}, "--repeat: bad value '0' (expected a number of sweeps from 1 to 100)"},
      {{"--repeat", "101"}, "--repeat: bad value '101'"},
      {{"--repeat=2x"}, "--repeat: bad value '2x'"},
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
      // A value that looks like an option is the option's value all the same.
      {{"--host", "--fleet"}, "--host: goes with --history --fleet"},
  };
  for (const auto& [args, expected] : cases) {
    const auto parsed = ParseCliOptions(args);
    EXPECT_FALSE(parsed.Options) << args[0];
    EXPECT_NE(parsed.Error.find(expected), std::string::npos) << parsed.Error;
    EXPECT_EQ(parsed.Error.rfind("taluvic-cli: ", 0), 0u) << parsed.Error;
    EXPECT_NE(parsed.Error.find("; see taluvic-cli --help"), std::string::npos) << parsed.Error;
    EXPECT_EQ(parsed.Error.find('\n'), std::string::npos) << parsed.Error;
  }
}

}  // namespace
