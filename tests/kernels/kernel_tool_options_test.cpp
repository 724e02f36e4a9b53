// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "app/kernel_tool/kernel_tool_options.h"

namespace {

// Feeds argument lists to ParseKernelToolOptions and checks what comes back: either an empty Error
// with the options filled in, or an Error text that describes the first thing refused. The tests
// cover accepted values, the two ways of writing a value, and refusals. No kernel is run and no
// device is opened. Each test goes through one helper that turns a braced list into a vector, so
// cases read like command lines without a program name.
KernelToolCommandLine Parse(std::initializer_list<std::string_view> arguments) {
  std::vector<std::string_view> list(arguments);
  return ParseKernelToolOptions(list);
}

TEST(KernelToolOptions, ReadsAFullCommandLine) {
  KernelToolCommandLine line =
      Parse({"PS4ODDT1", "--size", "40x6", "--radius", "3", "--h2", "0.5", "--offset", "1",
             "--frames", "noise:9", "--output", "out.raw", "--check", "--adapter", "1"});
  // Stops here on a refusal, so the error text is reported instead of a string of mismatched
  // options.
  ASSERT_EQ(line.Error, "");
  const KernelToolOptions& o = line.Options;
  EXPECT_EQ(o.Kernel, "PS4ODDT1");
  EXPECT_EQ(o.Name.Family, TKernelFamily::Test4);
  EXPECT_EQ(o.Name.TemporalRadius, 1);
  EXPECT_EQ(o.FrameWidth, 40);
  EXPECT_EQ(o.FrameHeight, 6);
  EXPECT_EQ(o.Parameters.SpaceRadius, 3);
  // 0.5 is exact in binary, so plain equality holds for the parsed float.
  EXPECT_EQ(o.Parameters.H2, 0.5f);
  EXPECT_EQ(o.Parameters.Offset, 1.0f);
  EXPECT_EQ(o.Pattern.What, FramePattern::Kind::Noise);
  EXPECT_EQ(o.Pattern.Value, 9u);
  EXPECT_EQ(o.OutputFile, "out.raw");
  EXPECT_TRUE(o.Check);
  EXPECT_EQ(o.Adapter, "1");
}

// A value joined to its option by '=' is the same value.
TEST(KernelToolOptions, TakesValuesJoinedByEquals) {
  const KernelToolCommandLine separate =
      Parse({"PS2T1", "--size", "40x6", "--radius", "3", "--h2", "0.5", "--offset", "1", "--frames",
             "impulse", "--output", "out.raw", "--adapter", "1"});
  // The kernel name comes last here and first above, so its position must not matter either.
  const KernelToolCommandLine joined =
      Parse({"--size=40x6", "--radius=3", "--h2=0.5", "--offset=1", "--frames=impulse",
             "--output=out.raw", "--adapter=1", "PS2T1"});
  ASSERT_EQ(joined.Error, "");
  EXPECT_EQ(joined.Options.FrameWidth, separate.Options.FrameWidth);
  EXPECT_EQ(joined.Options.Parameters.SpaceRadius, 3);
  EXPECT_EQ(joined.Options.Parameters.H2, separate.Options.Parameters.H2);
  EXPECT_EQ(joined.Options.Parameters.Offset, separate.Options.Parameters.Offset);
  EXPECT_EQ(joined.Options.Pattern.What, FramePattern::Kind::Impulse);
  EXPECT_EQ(joined.Options.OutputFile, "out.raw");
  EXPECT_EQ(joined.Options.Adapter, "1");
  // Both forms mixed in one line must keep the order given. Three files fit PS2T1, whose temporal
  // radius 1 needs 2 * 1 + 1 = 3 frames.
  const KernelToolCommandLine inputs =
      Parse({"PS2T1", "--input=a.raw", "--input", "b.raw", "--input=c.raw"});
  ASSERT_EQ(inputs.Error, "");
  EXPECT_EQ(inputs.Options.InputFiles, (std::vector<std::string>{"a.raw", "b.raw", "c.raw"}));
}

// Bad input is one line that names the option and the value.
TEST(KernelToolOptions, RejectsBadInputNamingTheOptionAndValue) {
  struct BadCase {
    // Aggregate initialization keeps each list's backing array alive as long as `cases`; a
    // constructor taking the list would leave it dangling.
    std::initializer_list<std::string_view> Arguments;
    std::string_view Named;
  };
  // Some refusals depend on the kernel: PS4ODDT0 refuses radius 2, PS4EVENT0 refuses 3. 70000
  // exceeds the 16-bit maximum of 65535.
  const BadCase cases[] = {
      {{"PS2T3"}, "kernel: 'PS2T3'"},
      {{"PS2T0", "PS2T1"}, "kernel: 'PS2T1'"},
      {{"--radius", "1"}, "kernel: none"},
      {{"PS2T0", "--size", "32"}, "--size: '32'"},
      {{"PS2T0", "--size", "0x8"}, "--size: '0x8'"},
      {{"PS2T0", "--radius", "2.5"}, "--radius: '2.5'"},
      {{"PS2T0", "--radius", "128"}, "--radius: '128'"},
      {{"PS4EVENT0", "--radius", "3"}, "--radius: '3'"},
      {{"PS4ODDT0", "--radius", "2"}, "--radius: '2'"},
      {{"PS2T0", "--h2", "-1"}, "--h2: '-1'"},
      {{"PS2T0", "--h2", "inf"}, "--h2: 'inf'"},
      {{"PS2T0", "--offset", "nan"}, "--offset: 'nan'"},
      {{"PS2T0", "--frames", "constant:70000"}, "--frames: 'constant:70000'"},
      {{"PS2T0", "--frames", "stripes"}, "--frames: 'stripes'"},
      {{"PS2T1", "--input", "a.raw"}, "--input: '1 files'"},
      {{"PS2T0", "--input", "a.raw", "--frames", "ramp"}, "--input"},
      {{"PS2T0", "--speed", "3"}, "--speed"},
      {{"PS2T0", "--radius"}, "--radius"},
      {{"PS2T0", "--radius=x"}, "--radius: 'x'"},
      {{"PS2T0", "--check=yes"}, "--check"},
  };
  for (const BadCase& c : cases) {
    KernelToolCommandLine line = Parse(c.Arguments);
    // Position 0 means the message starts with the expected text. An accepted command line fails
    // too, since an empty Error gives npos.
    EXPECT_EQ(line.Error.find(c.Named), 0u) << line.Error;
    EXPECT_EQ(line.Error.find('\n'), std::string::npos) << line.Error;
  }
}

}  // namespace
