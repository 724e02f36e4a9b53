// What the layer adds to a frame pass: the pass of TKernelPass (a) against the same work
// written straight against Vulkan (b, BareVulkanPass says what it does), for Test2 at
// r = 1, where the kernel's own work is least and what the layer adds shows most; frames
// of 8x8, 180x120 and 720x480, t = 0 and 2, on the default adapter.
//
// After a warm-up that fills every frame slot, the two read-backs must be equal: the
// same work gives the same output. Then (a) and (b) take turns frame by frame over 21
// rounds of at least 100 ms each; the table gives the medians over the rounds of each
// one's time per frame and of the ratio (a)/(b) of their times in a round. Allocations
// are the heap allocations per frame of the whole process, the driver's threads included.
// Usage: bench_pass_cost
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "allocation_count.h"
#include "bare_vulkan_pass.h"
#include "benchmark.h"
#include "stderr_messages.h"

namespace {

constexpr int32_t kRow = 1;  // Test2
constexpr int32_t kRadius = 1;
constexpr int kRounds = 21;
constexpr double kRoundMilliseconds = 100.0;  // per pass and round, at least
constexpr int32_t kWarmUpFrames = 5;          // fills the 2t + 1 slots for t up to 2

struct FrameCost {
  double Milliseconds = 0.0;
  double Allocations = 0.0;
};

template <typename Pass>
void AddFrame(const Pass& pass, int32_t& frameNo, FrameCost& cost) {
  const std::uint64_t allocations = HeapAllocations();
  const auto start = std::chrono::steady_clock::now();
  pass(frameNo++);
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - start;
  cost.Milliseconds += elapsed.count();
  cost.Allocations += static_cast<double>(HeapAllocations() - allocations);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool SameReadback(TKernelPass& layer, const BareVulkanPass& bare) {
  IDirect3DTexture9* readback = layer.Readback()->Texture();
  D3DLOCKED_RECT locked{};
  if (FAILED(readback->LockRect(0, &locked, nullptr, 0))) {
    return false;
  }
  const std::span<const std::uint8_t> expected = bare.Readback();
  const bool same = std::memcmp(locked.pBits, expected.data(), expected.size()) == 0;
  readback->UnlockRect(0);
  return same;
}

}  // namespace

int main() {
  TStderrMessages messages;
  TBenchmark benchmark(messages, D3DADAPTER_DEFAULT, {});
  if (!benchmark.HasDevice()) {
    return 2;
  }
  D3DADAPTER_IDENTIFIER9 adapter{};
  benchmark.D3D9().D3D()->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &adapter);
  const TTestInfo& test = TestInfos[kRow];
  std::printf("%s; %s, r = %d; medians of %d rounds\n", adapter.Description.c_str(),
              test.Name.c_str(), kRadius, kRounds);
  std::printf("%-8s %2s %10s %10s %7s %13s %12s\n", "frame", "t", "(a) ms", "(b) ms", "(a)/(b)",
              "(a) allocs", "(b) allocs");

  const TTextureSize sizes[] = {{8, 8}, {180, 120}, {720, 480}};
  for (const TTextureSize size : sizes) {
    for (const int32_t temporal : {0, 2}) {
      const TFramePass layerPass =
          benchmark.KernelPass().SetupRun({test, size.Width, size.Height, kRadius, temporal});
      if (!layerPass) {
        return 1;
      }
      BareVulkanPass bare(adapter.DeviceIdentifier, test, size.Width, size.Height, kRadius,
                          temporal);
      const auto barePass = [&bare](int32_t frameNo) { bare.Frame(frameNo); };

      int32_t layerFrame = 0;
      int32_t bareFrame = 0;
      for (int32_t i = 0; i < kWarmUpFrames; ++i) {
        layerPass(layerFrame++);
        barePass(bareFrame++);
      }
      if (!SameReadback(benchmark.KernelPass(), bare)) {
        std::fprintf(stderr, "%dx%d t = %d: the two passes read back different targets\n",
                     size.Width, size.Height, temporal);
        return 1;
      }
      FrameCost probe;
      AddFrame(layerPass, layerFrame, probe);
      const int frames = std::max(1, static_cast<int>(kRoundMilliseconds / probe.Milliseconds));

      // The passes take turns frame by frame, so that a change in the machine's load
      // weighs on both alike; each round gives one ratio.
      std::vector<double> layerTimes, bareTimes, ratios, layerAllocations, bareAllocations;
      for (int round = 0; round < kRounds; ++round) {
        FrameCost layerCost, bareCost;
        for (int i = 0; i < frames; ++i) {
          AddFrame(layerPass, layerFrame, layerCost);
          AddFrame(barePass, bareFrame, bareCost);
        }
        layerTimes.push_back(layerCost.Milliseconds / frames);
        bareTimes.push_back(bareCost.Milliseconds / frames);
        ratios.push_back(layerCost.Milliseconds / bareCost.Milliseconds);
        layerAllocations.push_back(layerCost.Allocations / frames);
        bareAllocations.push_back(bareCost.Allocations / frames);
      }
      std::printf("%3dx%-4d %2d %10.3f %10.3f %7.2f %13.1f %12.1f\n", size.Width, size.Height,
                  temporal, Median(layerTimes), Median(bareTimes), Median(ratios),
                  Median(layerAllocations), Median(bareAllocations));
      std::fflush(stdout);
    }
  }
  return 0;
}
