// What the layer adds to a frame pass: the pass of TKernelPass (a) against the same work
// written straight against Vulkan (b, BareVulkanPass says what it does), for Test2 at
// r = 1, where the kernel's own work is least and what the layer adds shows most; frames
// of 8x8, 180x120 and 720x480, t = 0 and 2, on the default adapter.
//
// After a warm-up that fills every frame slot, the two read-backs must be equal: the
// same work gives the same output. Then (a) and (b) take turns in rounds of equal frame
// counts, so both see the same machine; each gets the median over the rounds of its time
// per frame, and the ratio (a)/(b) is of the medians. Allocations are the heap
// allocations per frame of the whole process, the driver's threads included.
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
constexpr int kRounds = 9;
constexpr double kRoundMilliseconds = 150.0;  // per pass and round, at least
constexpr int32_t kWarmUpFrames = 5;          // fills the 2t + 1 slots for t up to 2

struct FrameCost {
  double Milliseconds;
  double Allocations;
};

template <typename Pass>
FrameCost Time(const Pass& pass, int32_t& frameNo, int frames) {
  const std::uint64_t allocations = HeapAllocations();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    pass(frameNo++);
  }
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - start;
  return {elapsed.count() / frames, static_cast<double>(HeapAllocations() - allocations) / frames};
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
  std::printf("%s; %s, r = %d; per frame, median of %d rounds\n", adapter.Description.c_str(),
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
      Time(layerPass, layerFrame, kWarmUpFrames);
      Time(barePass, bareFrame, kWarmUpFrames);
      if (!SameReadback(benchmark.KernelPass(), bare)) {
        std::fprintf(stderr, "%dx%d t = %d: the two passes read back different targets\n",
                     size.Width, size.Height, temporal);
        return 1;
      }
      const double probe = Time(layerPass, layerFrame, 1).Milliseconds;
      const int frames = std::max(3, static_cast<int>(kRoundMilliseconds / probe));

      std::vector<double> layerTimes, bareTimes, layerAllocations, bareAllocations;
      for (int round = 0; round < kRounds; ++round) {
        // Each goes first in every other round, so neither always follows the other.
        FrameCost layerCost{}, bareCost{};
        if (round % 2 == 0) {
          layerCost = Time(layerPass, layerFrame, frames);
          bareCost = Time(barePass, bareFrame, frames);
        } else {
          bareCost = Time(barePass, bareFrame, frames);
          layerCost = Time(layerPass, layerFrame, frames);
        }
        layerTimes.push_back(layerCost.Milliseconds);
        bareTimes.push_back(bareCost.Milliseconds);
        layerAllocations.push_back(layerCost.Allocations);
        bareAllocations.push_back(bareCost.Allocations);
      }
      const double layerMs = Median(layerTimes);
      const double bareMs = Median(bareTimes);
      std::printf("%3dx%-4d %2d %10.3f %10.3f %7.2f %13.1f %12.1f\n", size.Width, size.Height,
                  temporal, layerMs, bareMs, layerMs / bareMs, Median(layerAllocations),
                  Median(bareAllocations));
      std::fflush(stdout);
    }
  }
  return 0;
}
