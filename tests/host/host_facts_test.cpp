// SPDX-License-Identifier: Apache-2.0
#include "host_facts_reader.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>

#include "program_build.h"

namespace {

TEST(HostFacts, ParsesCpuinfoAndOsRelease) {
  // The bare "model" line with 85 comes first and must not match; of two "model name" lines the
  // first wins.
  EXPECT_EQ(ProcessorModel("processor\t: 0\nvendor_id\t: GenuineIntel\nmodel\t\t: 85\n"
                           "model name\t: Intel(R) Xeon(R) CPU @ 2.00GHz\nprocessor\t: 1\n"
                           "model name\t: other\n"),
            "Intel(R) Xeon(R) CPU @ 2.00GHz");
  // Without a "model name" line the capitalised "Model" is used, here ended by the end of the text
  // rather than a newline.
  EXPECT_EQ(ProcessorModel("processor\t: 0\nBogoMIPS\t: 48.00\n\nModel\t: Raspberry Pi 4"),
            "Raspberry Pi 4");
  EXPECT_EQ(ProcessorModel(""), "");
  // NAME comes first and is also the tail of PRETTY_NAME, so the whole key must match; the quotes
  // are dropped.
  EXPECT_EQ(OsPrettyName("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 "
                         "(bookworm)\"\nVERSION_ID=\"12\"\n"),
            "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(OsPrettyName("PRETTY_NAME=Plain\n"), "Plain");
}

TEST(HostFacts, ReadsThisMachine) {
  const THostFacts facts = ReadHostFacts();
  EXPECT_GE(facts.LogicalCores, 1);
  EXPECT_GT(facts.MemoryBytes, 0);
  // An absent kernel counts as empty, so both fail here.
  EXPECT_FALSE(facts.Kernel.value_or("").empty());
}

// The build ID as binutils reads it from this test's own executable.
TEST(ProgramBuild, ReadsTheExecutablesBuildId) {
  QProcess readelf;
  // The link is resolved here because inside the child /proc/self/exe would be readelf itself.
  readelf.start("readelf",
                {"-n", QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe"))});
  ASSERT_TRUE(readelf.waitForFinished());
  const QString notes = QString::fromUtf8(readelf.readAllStandardOutput());
  const qsizetype at = notes.indexOf("Build ID: ");
  ASSERT_GE(at, 0) << "the test was linked without a build ID";
  // Skips the 10 characters of "Build ID: " and takes 40 hex digits, a 20-byte ID.
  EXPECT_EQ(ProgramBuildId(), notes.mid(at + 10, 40).toStdString());
}

}  // namespace
