// The kernel pass on the test adapter, with the validation layer on: any
// message, including an object left alive, fails the test.
#include "kernel_pass.h"

#include <gtest/gtest.h>

#include <cstring>

#include "benchmark.h"
#include "recorded_messages.h"
#include "validation.h"

namespace {

class KernelPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto d3d = CreateValidatedDirect3D9(Validation);
    ASSERT_TRUE(d3d);
    const UINT adapter = ChooseTestAdapter(*d3d);
    Benchmark = std::make_unique<TBenchmark>(Messages, std::move(d3d), adapter, TSweepOptions{});
    ASSERT_TRUE(Benchmark->HasDevice());
  }
  ~KernelPassTest() override {
    Benchmark.reset();
    ExpectNoValidationMessages(Validation);
    EXPECT_TRUE(Messages.Shown.empty()) << Messages.Shown.front().second;
  }

  int32_t StagingWord() {
    TD3DTexture& staging = *Benchmark->KernelPass().Staging();
    D3DLOCKED_RECT locked{};
    staging.Texture()->LockRect(0, &locked, nullptr, 0);
    int32_t word = 0;
    std::memcpy(&word, locked.pBits, sizeof(word));
    staging.Texture()->UnlockRect(0);
    return word;
  }

  ValidationRecorder Validation;
  TRecordedMessages Messages;
  std::unique_ptr<TBenchmark> Benchmark;
};

TEST_F(KernelPassTest, RunsFramesThroughTheCacheAndTagsUploads) {
  TKernelPass& pass = Benchmark->KernelPass();
  const TFramePass frame = pass.SetupRun({TestInfos[1], 8, 4, 2, 1});
  ASSERT_TRUE(frame);
  EXPECT_EQ(pass.KernelResourceName(), "PS2T1");
  EXPECT_EQ(pass.FrameTexture(4)->Width(), 24);  // all five slots are made
  EXPECT_EQ(pass.Target()->Width(), 6);
  // Two samples' worth of frames: the counter starts again at 0.
  for (int32_t frameNo : {0, 1, 2, 3, 0, 1}) {
    frame(frameNo);
  }
  // The last upload was frame 2 (the window of frame 1 is 0, 1, 2).
  EXPECT_EQ(StagingWord(), 2);
  for (int slot = 0; slot < 3; ++slot) {
    ASSERT_TRUE(pass.FrameCache().FrameInSlot(slot));
  }
  EXPECT_FALSE(pass.FrameCache().FrameInSlot(3));
}

TEST_F(KernelPassTest, EveryRunReplacesTheObjectsOfTheLast) {
  TKernelPass& pass = Benchmark->KernelPass();
  for (int32_t radius = 1; radius <= 4; ++radius) {
    const TFramePass frame = pass.SetupRun({TestInfos[1], 16, 4, radius, radius % 3});
    ASSERT_TRUE(frame);
    frame(0);
  }
  // Large frames: 1440 x 1080 gives 4320-texel-wide Test2 frames.
  ASSERT_TRUE(pass.SetupRun({TestInfos[1], 1440, 1080, 1, 0}));
  EXPECT_EQ(pass.Staging()->Width(), 4320);
  EXPECT_EQ(pass.FrameTexture(0)->Width(), 4320);
}

TEST_F(KernelPassTest, Test4ChoosesItsKernelByTheParityOfR) {
  TKernelPass& pass = Benchmark->KernelPass();
  ASSERT_TRUE(pass.SetupRun({TestInfos[3], 8, 4, 3, 0}));
  EXPECT_EQ(pass.KernelResourceName(), "PS4ODDT0");
  EXPECT_EQ(pass.Constants().F[13][0], 1.0f);
  EXPECT_EQ(pass.Constants().F[13][1], 3.0f);
  const TFramePass frame = pass.SetupRun({TestInfos[3], 8, 4, 4, 2});
  ASSERT_TRUE(frame);
  EXPECT_EQ(pass.KernelResourceName(), "PS4EVENT2");
  EXPECT_EQ(pass.Constants().F[13][0], 2.0f);
  EXPECT_EQ(pass.Constants().F[13][1], 4.0f);
  EXPECT_EQ(pass.Target()->Height(), 2);  // two lines per output row
  frame(0);
}

TEST_F(KernelPassTest, AMissingKernelIsReportedAndStopsTheRun) {
  TKernelPass& pass = Benchmark->KernelPass();
  const TTestInfo unknown{0, "TestX", "PSX", D3DFMT_L16, D3DFMT_A16B16G16R16, 0};
  EXPECT_FALSE(pass.SetupRun({unknown, 8, 4, 1, 0}));
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_NE(Messages.Shown[0].second.find("PSXT0"), std::string::npos);
  Messages.Shown.clear();
}

TEST_F(KernelPassTest, ATextureThatCannotBeMadeStopsTheRun) {
  TKernelPass& pass = Benchmark->KernelPass();
  // Far beyond any device's image size limit.
  EXPECT_FALSE(pass.SetupRun({TestInfos[1], 1 << 20, 4, 1, 0}));
  ASSERT_FALSE(Messages.Shown.empty());
  EXPECT_EQ(Messages.Shown[0],
            std::make_pair(std::string("D3DError"), std::string("D3DERR_INVALIDCALL")));
  Messages.Shown.clear();
}

}  // namespace
