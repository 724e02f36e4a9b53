// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <vector>

#include "app/kernel_tool/frame_files.h"
#include "app/kernel_tool/frame_patterns.h"

namespace {

TEST(FrameFiles, AFrameReadsBackAsWritten) {
  const std::string path = testing::TempDir() + "frame_files_round_trip.raw";
  reference::Frame written = MakeFrame({FramePattern::Kind::Noise, 3}, 5, 3, 2, 0, 1);
  ASSERT_TRUE(WriteSamples(path, written.Samples));
  // The frame is sized before reading: 5 x 3 texels of 2 channels make 30 samples, the amount the
  // file has to hold.
  reference::Frame read{5, 3, 2, std::vector<std::uint16_t>(written.Samples.size())};
  std::string error;
  ASSERT_TRUE(ReadFrameFile(path, read, error)) << error;
  EXPECT_EQ(read.Samples, written.Samples);
}

TEST(FrameFiles, AFileOfAnotherSizeOrNoneIsRefusedByName) {
  const std::string path = testing::TempDir() + "frame_files_short.raw";
  // One sample short: 29 samples of 2 bytes make 58 bytes, against the 60 bytes of the 30-sample
  // frame below.
  ASSERT_TRUE(WriteSamples(path, std::vector<std::uint16_t>(29)));
  reference::Frame frame{5, 3, 2, std::vector<std::uint16_t>(30)};
  std::string error;
  EXPECT_FALSE(ReadFrameFile(path, frame, error));
  EXPECT_NE(error.find("holds 58 bytes where a frame of this size holds 60"), std::string::npos)
      << error;
  // Nothing here writes this path, so the refusal is about a file that cannot be opened, and it
  // still has to name it.
  EXPECT_FALSE(ReadFrameFile(path + ".missing", frame, error));
  EXPECT_NE(error.find(".missing' cannot be read"), std::string::npos) << error;
}

}  // namespace
