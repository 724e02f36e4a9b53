// SPDX-License-Identifier: Apache-2.0
// The CPU device: the layer's pixel pipeline on the processor. A draw of a quad over a
// rectangle of whole target texels runs the bound kernel's native form for each of them,
// SIMD across neighbouring samples and threads across rows; the sampler stages' address
// modes are resolved exactly. Calls run at once: a draw has finished when it returns.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "d3d9/com_ptr.h"
#include "d3d9/cpu/stage_lines.h"
#include "d3d9/cpu/worker_pool.h"
#include "d3d9/d3d9.h"
#include "d3d9/device_core.h"

class CpuDevice final : public DeviceCore {
 public:
  static HRESULT Create(ComPtr<IDirect3D9> direct3d, bool multithreaded, IDirect3DDevice9** device);

 private:
  using DeviceCore::DeviceCore;

  HRESULT NewTexture(const D3DSURFACE_DESC& desc, IDirect3DTexture9** texture) override;
  HRESULT NewVertexBuffer(UINT length, IDirect3DVertexBuffer9** buffer) override;
  HRESULT NewPixelShader(const D3DPIXELSHADERCODE& code, IDirect3DPixelShader9** shader) override;
  UINT MaxTextureSide() const override;
  HRESULT Draw(UINT startVertex, UINT primitiveCount) override;
  HRESULT Upload(TextureCore& from, TextureCore& to) override;
  HRESULT ReadBack(TextureCore& from, TextureCore& to) override;

  // The target texels a quad covers, left, top, right, bottom (exclusive).
  struct TargetRect {
    int Left, Top, Right, Bottom;
  };
  std::optional<TargetRect> DrawnRectangle(UINT startVertex) const;

  // Kept between draws so that frame passes allocate nothing: how each stage reads its
  // texture, each thread's window of each stage's lines and each thread's result lines.
  std::array<StageLines, D3DMAXSAMPLERSTAGES> stages_;
  std::vector<LineWindow> windows_;  // thread by thread, stage by stage
  std::vector<float> results_;
  std::vector<std::uint16_t> rowScratch_;  // each thread's output row, for a part of a row
  WorkerPool workers_{ProcessorThreads()};
};
