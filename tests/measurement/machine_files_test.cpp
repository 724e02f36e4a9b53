// SPDX-License-Identifier: Apache-2.0
// The parsers of /proc and /sys: real text of this machine's files, and what a missing or
// malformed file gives (nothing, never a throw).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "clocks_and_sensors.h"
#include "cpu_pressure.h"
#include "processor_times.h"
#include "text_file.h"

namespace {

// Feeds literal text straight to the string parsers, and points the directory readers at small
// trees of files, so apart from one lookup of an absent path no result depends on the machine
// running the tests. Each tree test starts from an empty root, writes the files it needs, then
// passes a subdirectory of that root to the reader. Absence shows as an empty optional, a gap in a
// vector or an empty vector, depending on the reader.
TEST(MachineFiles, ProcStatCountsStealAsBusyAndIowaitAsIdle) {
  // user nice system idle iowait irq softirq steal guest guest_nice, in ticks of 1/100 s
  const auto times = ParseProcStat(
      "cpu  45184 5101 16579 12492 279 0 105 20 7 0\ncpu0 22654 2189 8046 6913 38 0 41 0 0 0\n",
      100.0);
  // Stops here on an empty result, since the lines below dereference it.
  ASSERT_TRUE(times);
  // Busy is 45184 + 5101 + 16579 + 0 + 105 + 20 = 66989 ticks; idle 12492 and iowait 279 bring the
  // total to 79760. The guest 7 is in neither sum, as Linux already counts it within user.
  EXPECT_DOUBLE_EQ(times->BusySeconds, 669.89);
  EXPECT_DOUBLE_EQ(times->TotalSeconds, 797.60);
  // Kernels before 2.6.11 give four fields only.
  EXPECT_TRUE(ParseProcStat("cpu 1 2 3 4\n", 100.0));
  for (const char* malformed : {"", "cpu0 1 2 3 4\n", "cpu 1 2 3\n", "cpu 1 2 x 4 5\n",
                                "intr 1 2 3 4\n", "cpu 1 2 3 -4\n"}) {
    EXPECT_FALSE(ParseProcStat(malformed, 100.0)) << malformed;
  }
}

TEST(MachineFiles, CpuPressureReadsTheSomeTotal) {
  const auto stall = ParseCpuPressureStall(
      "some avg10=99.34 avg60=82.22 avg300=31.98 total=120070097\n"
      "full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
  ASSERT_TRUE(stall);
  // The kernel's total is in microseconds, hence the division by 1e6.
  EXPECT_DOUBLE_EQ(*stall, 120.070097);
  for (const char* malformed :
       {"", "full avg10=0.00 total=5\n", "some avg10=1.00\n", "some total=\n", "some total=1x\n"}) {
    EXPECT_FALSE(ParseCpuPressureStall(malformed)) << malformed;
  }
}

// White space around the number is accepted, but anything else after the digits rejects the whole
// text.
TEST(MachineFiles, WholeIntegers) {
  EXPECT_EQ(ParseWholeInteger("2000000\n"), 2000000);
  EXPECT_EQ(ParseWholeInteger(" -5 "), -5);
  for (const char* malformed : {"", "\n", "12 kHz\n", "1.5\n", "<unsupported>\n"}) {
    EXPECT_FALSE(ParseWholeInteger(malformed)) << malformed;
  }
  EXPECT_FALSE(ReadTextFile("/nonexistent/taluvic"));
}

class SysfsTree : public testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("taluvic-sysfs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left under the same name.
    std::filesystem::remove_all(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on file before a
    // reader opens it.
    std::ofstream(path) << text;
  }

  std::filesystem::path root_;
};

TEST_F(SysfsTree, ProcessorClocksByProcessorWithGapsForThoseWithout) {
  Write("cpu/cpu0/cpufreq/scaling_cur_freq", "2000000\n");
  Write("cpu/cpu1/cpufreq/scaling_cur_freq", "<unknown>\n");
  Write("cpu/cpu3/cpufreq/scaling_cur_freq", "3400000\n");
  const auto clocks = ReadProcessorClocksMhz(4, (root_ / "cpu").string());
  // The position is the processor number: cpu1 is unparsable and cpu2 has no file, yet cpu3 stays
  // at index 3. 2000000 kHz gives 2000 MHz.
  EXPECT_EQ(clocks,
            (std::vector<std::optional<double>>{2000.0, std::nullopt, std::nullopt, 3400.0}));
  EXPECT_EQ(ReadProcessorClocksMhz(2, (root_ / "absent").string()),
            (std::vector<std::optional<double>>{std::nullopt, std::nullopt}));
}

TEST_F(SysfsTree, HwmonTemperaturesAndClocksInTheirUnits) {
  Write("hwmon/hwmon0/name", "amdgpu\n");
  Write("hwmon/hwmon0/temp1_input", "45000\n");
  Write("hwmon/hwmon0/freq1_input", "1850000000\n");
  Write("hwmon/hwmon0/fan1_input", "1200\n");  // not ours
  Write("hwmon/hwmon0/temp2_input", "garbled\n");
  Write("hwmon/hwmon1/temp1_input", "30000\n");  // no name: skipped
  Write("hwmon/other/name", "x\n");
  // The comparison includes order: freq1 precedes temp1 although it was written later. 45000
  // millidegrees give 45, and 1850000000 Hz give 1850 MHz.
  const std::vector<TSensorReading> expected{
      {"amdgpu", "freq1", TSensorKind::ClockMhz, 1850.0},
      {"amdgpu", "temp1", TSensorKind::TemperatureCelsius, 45.0},
  };
  EXPECT_EQ(ReadHwmonSensors((root_ / "hwmon").string()), expected);
  EXPECT_TRUE(ReadHwmonSensors((root_ / "absent").string()).empty());
}

}  // namespace
