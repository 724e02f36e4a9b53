// SPDX-License-Identifier: Apache-2.0
// The kernel pass on the test adapter, with the validation layer on: any
// message, including an object left alive, fails the test.
#include "kernel_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "benchmark.h"
#include "d3d9/texel_formats.h"
#include "draw_bands.h"
#include "output_check.h"
#include "recorded_messages.h"
#include "seeded_frames.h"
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

  int32_t StagingWord(int k) {
    TD3DTexture& staging = *Benchmark->KernelPass().Staging(k);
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
  const TFramePass frame = pass.SetupRun({TestInfos[1], 8, 4, 2, 1}).Pass;
  ASSERT_TRUE(frame);
  EXPECT_EQ(pass.KernelResourceName(), "PS2T1");
  EXPECT_EQ(pass.FrameTexture(4)->Width(), 24);  // all five slots are made
  EXPECT_EQ(pass.Target()->Width(), 6);
  // Two samples' worth of frames: the counter starts again at 0.
  for (int32_t frameNo : {0, 1, 2, 3, 0, 1}) {
    ASSERT_FALSE(frame(frameNo).Failed());
  }
  // The last upload was frame 2 (the window of frame 1 is 0, 1, 2), from staging frame
  // 2 mod 3; staging frame 0 last sent frame 0.
  EXPECT_EQ(StagingWord(2), 2);
  EXPECT_EQ(StagingWord(0), 0);
  for (int slot = 0; slot < 3; ++slot) {
    ASSERT_TRUE(pass.FrameCache().FrameInSlot(slot));
  }
  EXPECT_FALSE(pass.FrameCache().FrameInSlot(3));
}

TEST_F(KernelPassTest, EveryRunReplacesTheObjectsOfTheLast) {
  TKernelPass& pass = Benchmark->KernelPass();
  for (int32_t radius = 1; radius <= 4; ++radius) {
    const TFramePass frame = pass.SetupRun({TestInfos[1], 16, 4, radius, radius % 3}).Pass;
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame(0).Failed());
  }
  // Large frames: 1440 x 1080 gives 4320-texel-wide Test2 frames.
  ASSERT_TRUE(pass.SetupRun({TestInfos[1], 1440, 1080, 1, 0}).Pass);
  EXPECT_EQ(pass.Staging(0)->Width(), 4320);
  EXPECT_EQ(pass.FrameTexture(0)->Width(), 4320);
}

TEST_F(KernelPassTest, Test4ChoosesItsKernelByTheParityOfR) {
  TKernelPass& pass = Benchmark->KernelPass();
  ASSERT_TRUE(pass.SetupRun({TestInfos[3], 8, 4, 3, 0}).Pass);
  EXPECT_EQ(pass.KernelResourceName(), "PS4ODDT0");
  EXPECT_EQ(pass.Constants().F[13][0], 1.0f);
  EXPECT_EQ(pass.Constants().F[13][1], 3.0f);
  const TFramePass frame = pass.SetupRun({TestInfos[3], 8, 4, 4, 2}).Pass;
  ASSERT_TRUE(frame);
  EXPECT_EQ(pass.KernelResourceName(), "PS4EVENT2");
  EXPECT_EQ(pass.Constants().F[13][0], 2.0f);
  EXPECT_EQ(pass.Constants().F[13][1], 4.0f);
  EXPECT_EQ(pass.Target()->Height(), 2);  // two lines per output row
  EXPECT_FALSE(frame(0).Failed());
}

TEST_F(KernelPassTest, AMissingKernelFailsTheRunNamingIt) {
  TKernelPass& pass = Benchmark->KernelPass();
  const TTestInfo unknown{
      0, "TestX", "PSX", D3DFMT_L16, D3DFMT_A16B16G16R16, 0, TKernelFamily::Test2, 2};
  const TRunSetup setup = pass.SetupRun({unknown, 8, 4, 1, 0});
  EXPECT_FALSE(setup.Pass);
  EXPECT_EQ(setup.Failure.Status, TRunStatus::Failed);
  EXPECT_NE(setup.Failure.Message.find("PSXT0"), std::string::npos);
}

// Setup stops at the first texture the device refuses and says so once.
TEST_F(KernelPassTest, ATextureThatCannotBeMadeFailsTheRunOnce) {
  TKernelPass& pass = Benchmark->KernelPass();
  Benchmark->D3D9().Device()->InjectFault(D3DCALL::CreateTexture, 3, D3DERR_OUTOFVIDEOMEMORY);
  const TRunSetup setup = pass.SetupRun({TestInfos[1], 8, 4, 1, 0});
  EXPECT_FALSE(setup.Pass);
  EXPECT_EQ(setup.Failure.Error, "D3DERR_OUTOFVIDEOMEMORY");
  EXPECT_EQ(setup.Failure.Message,
            "D3DERR_OUTOFVIDEOMEMORY in CreateTexture: the device is out of memory (the frame "
            "texture, 24x4)");
  // Far beyond any device's image size limit.
  EXPECT_EQ(pass.SetupRun({TestInfos[1], 1 << 20, 4, 1, 0}).Failure.Error, "D3DERR_INVALIDCALL");
}

// Each call of the timed pass that can fail ends the pass with its failure, and the next
// run sets up and draws as if nothing had happened.
TEST_F(KernelPassTest, TheFirstFailedCallOfAPassIsReturned) {
  const std::pair<D3DCALL, const char*> calls[] = {
      {D3DCALL::BeginScene, "BeginScene"},
      {D3DCALL::SetTexture, "SetTexture"},
      {D3DCALL::UpdateSurface, "UpdateSurface"},
      {D3DCALL::DrawPrimitive, "DrawPrimitive"},
      {D3DCALL::GetRenderTargetData, "GetRenderTargetData"},
      {D3DCALL::LockRect, "LockRect"},
  };
  TKernelPass& pass = Benchmark->KernelPass();
  IDirect3DDevice9* device = Benchmark->D3D9().Device();
  for (const auto& [call, name] : calls) {
    for (const HRESULT code : {D3DERR_INVALIDCALL, D3DERR_DEVICELOST}) {
      const TFramePass frame = pass.SetupRun({TestInfos[2], 8, 4, 1, 1}).Pass;
      ASSERT_TRUE(frame);
      ASSERT_FALSE(frame(0).Failed());
      device->InjectFault(call, 1, code);
      TCallResult result;
      for (int32_t frameNo = 1; frameNo <= 3 && !result.Failed(); ++frameNo) {
        result = frame(frameNo);
      }
      EXPECT_EQ(result.Code, code) << name;
      EXPECT_STREQ(result.Call, name);
    }
  }
  const TFramePass frame = pass.SetupRun({TestInfos[2], 8, 4, 1, 1}).Pass;
  ASSERT_TRUE(frame);
  EXPECT_FALSE(frame(0).Failed());
}

// Every kernel of the catalogue, at every radius the sweep runs, passes the check of its
// output before timing, over the whole check region: corners and scatter.
TEST_F(KernelPassTest, EveryCatalogueKernelPassesItsCheck) {
  TKernelPass& pass = Benchmark->KernelPass();
  for (int32_t row = 0; row < static_cast<int32_t>(TestInfos.size()); ++row) {
    int32_t samples = 0;
    for (const reference::Rect& rect : CheckRegion(OutputSize(TestInfos[row], 64, 32))) {
      samples += 4 * (rect.X1 - rect.X0) * (rect.Y1 - rect.Y0);
    }
    for (int32_t t = 0; t <= kMaxTemporal; ++t) {
      for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
        const TRunSetup setup = pass.SetupRun({TestInfos[row], 64, 32, r, t});
        const std::string run = pass.KernelResourceName() + " r" + std::to_string(r);
        ASSERT_TRUE(setup.Pass) << run << ": " << setup.Failure.Message;
        ASSERT_TRUE(setup.Verification) << run;
        EXPECT_LE(setup.Verification->WorstDifference, 1.0) << run;
        EXPECT_EQ(setup.Verification->SamplesCompared, samples) << run;
      }
    }
  }
}

// The staging frames hold the run's seeded contents, the same at every setup of the run,
// and the check's uploads leave the frame cache empty for the first timed pass.
TEST_F(KernelPassTest, StagingFramesHoldTheSeededContents) {
  TKernelPass& pass = Benchmark->KernelPass();
  const TTestInfo& test = TestInfos[2];
  for (int setup = 0; setup < 2; ++setup) {
    ASSERT_TRUE(pass.SetupRun({test, 10, 3, 2, 2}).Pass);
    EXPECT_FALSE(pass.FrameCache().FrameInSlot(0));
    for (int k = 0; k < 5; ++k) {
      const reference::Frame content = SeededFrame({15, 3}, 2, k);
      TD3DTexture& staging = *pass.Staging(k);
      D3DLOCKED_RECT locked{};
      ASSERT_EQ(staging.Texture()->LockRect(0, &locked, nullptr, 0), D3D_OK);
      const auto* samples = static_cast<const uint16_t*>(locked.pBits);
      // Past the frame tag, row by row.
      EXPECT_TRUE(
          std::equal(content.Samples.begin() + 2, content.Samples.begin() + 30, samples + 2));
      EXPECT_TRUE(
          std::equal(content.Samples.begin() + 60, content.Samples.end(), samples + locked.Pitch));
      staging.Texture()->UnlockRect(0);
    }
  }
}

// A wrong sampler, stage 0 wrapping where it must clamp, shows in the check at the edges:
// the run ends with wrong output and no pass. Without the check the run is timed.
TEST_F(KernelPassTest, AWrongSamplerFailsTheCheck) {
  TKernelPass& pass = Benchmark->KernelPass();
  IDirect3DDevice9* device = Benchmark->D3D9().Device();
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  const TRunSetup checked = pass.SetupRun({TestInfos[1], 64, 32, 2, 0});
  EXPECT_FALSE(checked.Pass);
  EXPECT_EQ(checked.Failure.Status, TRunStatus::WrongOutput);
  ASSERT_TRUE(checked.Failure.Verification);
  EXPECT_GT(checked.Failure.Verification->WorstDifference, 1.0);
  EXPECT_TRUE(checked.Failure.Message.starts_with("PS2T0 (r=2, t=0) gives wrong output: "))
      << checked.Failure.Message;
  const TRunSetup unchecked = pass.SetupRun({TestInfos[1], 64, 32, 2, 0, /*Verify=*/false});
  EXPECT_TRUE(unchecked.Pass);
  EXPECT_FALSE(unchecked.Verification);
}

}  // namespace

// A frame of seconds on a processor's Vulkan is split into bands, each a submission of
// its own, and the banded frame's output is the model's in every band, as the unsplit
// check pass's is. (That each band's device time keeps within the budget is measured by
// bench_submission_bands: on a shared processor it varies with the load.)
TEST_F(KernelPassTest, ALongDrawIsSplitIntoBandsEachASubmissionOfItsOwn) {
  IDirect3DDevice9& device = *Benchmark->D3D9().Device();
  D3DSUBMISSIONTIMES times{};
  device.GetSubmissionTimes(&times);
  if (!times.Timed) {
    GTEST_SKIP() << "the adapter cannot time its submissions, so it never splits a draw";
  }
  TKernelPass& pass = Benchmark->KernelPass();
  const TTestInfo& test = TestInfos[1];
  const TRunSetup setup = pass.SetupRun({test, 1440, 1080, 4, 2});
  ASSERT_TRUE(setup.Pass) << setup.Failure.Message;
  if (setup.Bands == 1) {
    GTEST_SKIP() << "the adapter draws a frame of 1440x1080 at t = 2, r = 4 within half the "
                    "submission budget, so it has no draw to split";
  }
  device.TimeSubmissions(true);
  device.GetSubmissionTimes(&times);
  ASSERT_FALSE(setup.Pass(0).Failed());
  device.GetSubmissionTimes(&times);
  device.TimeSubmissions(false);
  EXPECT_EQ(times.Submissions, static_cast<std::uint64_t>(setup.Bands));

  const TTextureSize size = OutputSize(test, 1440, 1080);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(pass.Readback()->Texture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  reference::KernelOutput output{size.Width, size.Height, {}};
  const auto* texels = static_cast<const std::uint16_t*>(locked.pBits);
  output.Samples.assign(texels, texels + size_t(size.Width) * size.Height * 4);
  pass.Readback()->Texture()->UnlockRect(0);
  std::vector<reference::Frame> frames;
  for (int32_t k = 0; k < 5; ++k) {
    frames.push_back(
        SeededFrame(InputSize(test, 1440, 1080), SamplesPerTexel(test.InputFormat), k));
  }
  // A row from the middle of each band, far from the first texel the pass tags.
  std::vector<reference::Rect> rows;
  for (int32_t band = 0; band < setup.Bands; ++band) {
    const int y = size.Height * (2 * band + 1) / (2 * setup.Bands);
    rows.push_back({0, y, size.Width, y + 1});
  }
  const TVerification verification =
      VerifyOutput(test.Family, PassFrames(std::move(frames), 0), 4, output, rows);
  EXPECT_TRUE(OutputCorrect(verification)) << verification.WorstDifference;
}
