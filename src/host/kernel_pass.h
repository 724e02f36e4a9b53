// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "d3d9/com_ptr.h"
#include "frame_cache.h"
#include "gpu_context.h"
#include "reference/output_comparison.h"
#include "run_backend.h"
#include "run_geometry.h"

// The GPU work of the runs: SetupRun builds a run's textures, quad, kernel and
// constants on the main thread, fills the frames' content and, when asked, checks one
// pass of the kernel against the reference model; the frame pass it returns renders
// one frame on the worker thread. Everything that allocates happens in SetupRun,
// including the driver's one-time cost of the first draw, so the timed passes do only
// the per-frame work. A pass stops at its first failed call and returns it.
class TKernelPass final : public TRunBackend {
 public:
  // `adapter` is the one the device is made on; the report names it.
  TKernelPass(TD3D9& d3d9, UINT adapter);
  ~TKernelPass() override;

  // Makes the device on the adapter, with the fixed state every run relies on. When it
  // cannot, the user has been told why and the device stays null.
  void CreateDevice();

  TRunSetup SetupRun(const TRunParams& params) override;
  TLimitsMeasuring MeasureLimits(const TSweepPlan& plan, int32_t frameWidth,
                                 int32_t frameHeight) override;
  TAdapterFacts Adapter() override;
  std::optional<double> SlowdownPercent() override;
  TTextureSize MaxTextureSize() override;
  // Finds the adapter again by its UUID: adapter indices can change while a device is lost.
  bool ReplaceDevice() override;

  TCallResult FramePass0(int32_t FrameNo);
  TCallResult FramePass1(int32_t FrameNo);

  // For tests and measurements: the state a run left behind.
  const TFrameCache& FrameCache() const { return FFrameCache; }
  const TKernelConstants& Constants() const { return FConsts; }
  int32_t Bands() const { return FBands; }
  // Staging frame k holds content k of the run's 2t + 1 (see seeded_frames.h).
  TD3DTexture* Staging(int k) const { return FStaging[k].get(); }
  TD3DTexture* FrameTexture(int slot) const { return FFrameTextures[slot].get(); }
  TD3DTexture* Target() const { return FTarget.get(); }
  TD3DTexture* Readback() const { return FReadback.get(); }
  const std::string& KernelResourceName() const { return FKernelName; }

 private:
  void DestroyRunObjects();
  TRunResult CreateTextures(const TTestInfo& test, TTextureSize input, TTextureSize output);
  TRunResult CreateKernel();
  // The device's clock for the run's phases, or none where it has no clock.
  TPhaseClock PhaseClock();
  TCallResult FillStaging(std::span<const reference::Frame> contents);
  TCallResult PrepareFirstDraw(TRegisterCounts registers);
  // Times a band of the target on the device, where it can be timed, and splits the
  // timed passes' draw into as many bands as keep each submission within the budget.
  TCallResult PlanBands(TRegisterCounts registers, TTextureSize output);
  // Draws the check region over frames -t..t as the first timed pass would bind them and
  // reads the output back; the frame cache is left empty, as the first timed pass expects.
  TCallResult RenderCheckPass(TRegisterCounts registers, reference::KernelOutput& stored);
  // The slot's texture holds frame FrameNo once this returns success.
  TCallResult GetFrameTexture(int32_t FrameNo, IDirect3DTexture9*& texture);
  TCallResult SetDrawState(TRegisterCounts registers, IDirect3DVertexBuffer9* quads);
  // One scene: the kernel over `quadCount` quads of `quads` with frames FrameNo - t ..
  // FrameNo + t bound, then the target copied to the read-back texture. With
  // `submitEachQuad`, every quad runs as a submission of its own.
  TCallResult DrawFrames(int32_t FrameNo, TRegisterCounts registers, IDirect3DVertexBuffer9* quads,
                         UINT quadCount, bool submitEachQuad = false);
  // Locks the read-back texture and unlocks it, copying its texels to `stored` when given.
  TCallResult ReadBack(DWORD lockFlags, reference::KernelOutput* stored);
  TCallResult RenderFrame(int32_t FrameNo, TRegisterCounts registers);

  TD3D9& FD3D9;
  UINT FAdapter;
  std::string FAdapterUuid;  // "8-4-4-4-12" hexadecimal digits
  std::array<std::unique_ptr<TD3DTexture>, TFrameCache::kSlots> FStaging;  // 2t + 1 in use
  std::array<std::unique_ptr<TD3DTexture>, TFrameCache::kSlots> FFrameTextures;
  TFrameCache FFrameCache;
  std::unique_ptr<TD3DTexture> FTarget;
  std::unique_ptr<TD3DTexture> FReadback;
  ComPtr<IDirect3DVertexBuffer9> FVertexBuffer;  // a quad per band of the target
  int32_t FBands = 1;
  std::vector<reference::Rect> FCheckRegion;
  ComPtr<IDirect3DVertexBuffer9> FCheckQuads;  // a quad per rectangle of FCheckRegion
  ComPtr<IDirect3DPixelShader9> FPixelShader;
  std::string FKernelName;
  int32_t FTemporal = 0;
  TKernelConstants FConsts;
};
