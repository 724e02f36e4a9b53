// SPDX-License-Identifier: Apache-2.0
// What the layer adds to a frame pass: the pass of TKernelPass (a) against the same work
// written straight against Vulkan (b, BareVulkanPass says what it does), for Test2 at
// r = 1, where the kernel's own work is least and what the layer adds shows most; frames
// of 8x8, 180x120 and 720x480, t = 0 and 2, on the first Vulkan adapter.
//
// After a warm-up that fills every frame slot, the two read-backs must be equal: the
// same work gives the same output. Then (a) and (b) take turns frame by frame in rounds
// of at least 100 ms each, over three set-ups of both; the table gives the medians over
// all rounds of each one's time per frame and of the ratio (a)/(b) of their times in a
// round. Allocations are the heap allocations per frame of the whole process, the
// driver's threads included.
// Usage: bench_pass_cost
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "allocation_count.h"
#include "bare_vulkan_pass.h"
#include "benchmark.h"
#include "d3d9/adapter_choice.h"
#include "stderr_messages.h"

namespace {

constexpr int32_t kRow = 1;  // Test2
constexpr int32_t kRadius = 1;
// Each set-up of the two passes keeps a speed of its own on lavapipe (at 8x8 one set-up
// of the same pass runs at 0.09 ms a frame, the next at 0.15), so every case is measured
// over several set-ups.
constexpr int kSetups = 3;
constexpr int kRounds = 7;                    // per set-up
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

// Per round: each pass's time and allocations per frame, and the ratio of the times.
struct Rounds {
  std::vector<double> LayerTimes, BareTimes, Ratios, LayerAllocations, BareAllocations;
};

// Sets up both passes afresh and adds kRounds rounds to `rounds`; false (with a line on
// standard error) when the layer's run cannot be set up or the read-backs differ.
bool MeasureSetup(TBenchmark& benchmark, const D3DADAPTER_IDENTIFIER9& adapter, TTextureSize size,
                  int32_t temporal, Rounds& rounds) {
  const TTestInfo& test = TestInfos[kRow];
  const TRunSetup setup =
      benchmark.KernelPass().SetupRun({test, size.Width, size.Height, kRadius, temporal});
  if (!setup.Pass) {
    std::fprintf(stderr, "%s\n", setup.Failure.Message.c_str());
    return false;
  }
  // No figure for work that failed: a failed pass ends the bench.
  const auto layerPass = [&setup](int32_t frameNo) {
    if (const TCallResult result = setup.Pass(frameNo); result.Failed()) {
      std::fprintf(stderr, "%s\n", FailureMessage(result).c_str());
      std::exit(1);
    }
  };
  BareVulkanPass bare(adapter.DeviceIdentifier, test, size.Width, size.Height, kRadius, temporal);
  const auto barePass = [&bare](int32_t frameNo) { bare.Frame(frameNo); };

  int32_t layerFrame = 0;
  int32_t bareFrame = 0;
  for (int32_t i = 0; i < kWarmUpFrames; ++i) {
    layerPass(layerFrame++);
    barePass(bareFrame++);
  }
  if (!SameReadback(benchmark.KernelPass(), bare)) {
    std::fprintf(stderr, "%dx%d t = %d: the two passes read back different targets\n", size.Width,
                 size.Height, temporal);
    return false;
  }
  FrameCost probe;
  AddFrame(layerPass, layerFrame, probe);
  const int frames = std::max(1, static_cast<int>(kRoundMilliseconds / probe.Milliseconds));

  // The passes take turns frame by frame, so that a change in the machine's load weighs
  // on both alike.
  for (int round = 0; round < kRounds; ++round) {
    FrameCost layerCost, bareCost;
    for (int i = 0; i < frames; ++i) {
      AddFrame(layerPass, layerFrame, layerCost);
      AddFrame(barePass, bareFrame, bareCost);
    }
    rounds.LayerTimes.push_back(layerCost.Milliseconds / frames);
    rounds.BareTimes.push_back(bareCost.Milliseconds / frames);
    rounds.Ratios.push_back(layerCost.Milliseconds / bareCost.Milliseconds);
    rounds.LayerAllocations.push_back(layerCost.Allocations / frames);
    rounds.BareAllocations.push_back(bareCost.Allocations / frames);
  }
  return true;
}

}  // namespace

int main() {
  TStderrMessages messages;
  const auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  if (!d3d) {
    std::fprintf(stderr, "no Vulkan instance\n");
    return 2;
  }
  // The bare pass is Vulkan: the layer is measured on the same Vulkan adapter.
  const std::optional<UINT> vulkanAdapter = FirstVulkanAdapter(*d3d);
  if (!vulkanAdapter) {
    std::fprintf(stderr, "needs a Vulkan adapter\n");
    return 2;
  }
  TBenchmark benchmark(messages, d3d, *vulkanAdapter, {});
  if (!benchmark.HasDevice()) {
    return 2;
  }
  D3DADAPTER_IDENTIFIER9 adapter{};
  d3d->GetAdapterIdentifier(*vulkanAdapter, 0, &adapter);
  std::printf("%s; %s, r = %d; medians of %d set-ups x %d rounds\n", adapter.Description.c_str(),
              TestInfos[kRow].Name.c_str(), kRadius, kSetups, kRounds);
  std::printf("%-8s %2s %10s %10s %7s %13s %12s\n", "frame", "t", "(a) ms", "(b) ms", "(a)/(b)",
              "(a) allocs", "(b) allocs");

  const TTextureSize sizes[] = {{8, 8}, {180, 120}, {720, 480}};
  for (const TTextureSize size : sizes) {
    for (const int32_t temporal : {0, 2}) {
      Rounds rounds;
      for (int setup = 0; setup < kSetups; ++setup) {
        if (!MeasureSetup(benchmark, adapter, size, temporal, rounds)) {
          return 1;
        }
      }
      std::printf("%3dx%-4d %2d %10.3f %10.3f %7.2f %13.1f %12.1f\n", size.Width, size.Height,
                  temporal, Median(rounds.LayerTimes), Median(rounds.BareTimes),
                  Median(rounds.Ratios), Median(rounds.LayerAllocations),
                  Median(rounds.BareAllocations));
      std::fflush(stdout);
    }
  }
  return 0;
}
