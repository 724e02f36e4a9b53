#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "d3d9/com_ptr.h"
#include "frame_cache.h"
#include "gpu_context.h"
#include "run_backend.h"
#include "run_geometry.h"

// The GPU work of the runs: SetupRun builds a run's textures, quad, kernel and
// constants on the main thread; the frame pass it returns renders one frame on
// the worker thread. Everything that allocates happens in SetupRun, including
// the driver's one-time cost of the first draw, so the timed passes do only
// the per-frame work. A pass stops at its first failed call and returns it.
class TKernelPass final : public TRunBackend {
 public:
  // `adapter` is the one the device was created on; the report names it.
  TKernelPass(TD3D9& d3d9, UINT adapter);
  ~TKernelPass() override;

  TRunSetup SetupRun(const TRunParams& params) override;
  std::string AdapterDescription() override;
  TTextureSize MaxTextureSize() override;

  TCallResult FramePass0(int32_t FrameNo);
  TCallResult FramePass1(int32_t FrameNo);

  // For tests and measurements: the state a run left behind.
  const TFrameCache& FrameCache() const { return FFrameCache; }
  const TKernelConstants& Constants() const { return FConsts; }
  TD3DTexture* Staging() const { return FStaging.get(); }
  TD3DTexture* FrameTexture(int slot) const { return FFrameTextures[slot].get(); }
  TD3DTexture* Target() const { return FTarget.get(); }
  TD3DTexture* Readback() const { return FReadback.get(); }
  const std::string& KernelResourceName() const { return FKernelName; }

 private:
  void DestroyRunObjects();
  TRunResult CreateTextures(const TTestInfo& test, TTextureSize input, TTextureSize output);
  TRunResult CreateKernel();
  // The slot's texture holds frame FrameNo once this returns success.
  TCallResult GetFrameTexture(int32_t FrameNo, IDirect3DTexture9*& texture);
  TCallResult SetDrawState(TRegisterCounts registers);
  TCallResult RenderFrame(int32_t FrameNo, TRegisterCounts registers);

  TD3D9& FD3D9;
  UINT FAdapter;
  std::unique_ptr<TD3DTexture> FStaging;
  std::array<std::unique_ptr<TD3DTexture>, TFrameCache::kSlots> FFrameTextures;
  TFrameCache FFrameCache;
  std::unique_ptr<TD3DTexture> FTarget;
  std::unique_ptr<TD3DTexture> FReadback;
  ComPtr<IDirect3DVertexBuffer9> FVertexBuffer;
  ComPtr<IDirect3DPixelShader9> FPixelShader;
  std::string FKernelName;
  int32_t FTemporal = 0;
  TKernelConstants FConsts;
};
