// SPDX-License-Identifier: Apache-2.0
// A one-level texture of the CPU device: the texels in host memory, in their format,
// whatever the pool.
#pragma once

#include <cstdint>
#include <vector>

#include "d3d9/cpu/device.h"
#include "d3d9/d3d9.h"
#include "d3d9/texture_core.h"

// The largest side the device takes; the GPUs' common limit.
inline constexpr UINT kCpuMaxTextureSide = 16384;

class CpuTexture final : public TextureCore {
 public:
  // With the device locked and the description checked.
  static HRESULT Create(CpuDevice& device, const D3DSURFACE_DESC& desc,
                        IDirect3DTexture9** texture);

  int Channels() const { return channels_; }
  // Samples row by row, `Channels()` to a texel.
  const std::uint16_t* Samples() const { return samples_.data(); }
  std::uint16_t* Samples() { return samples_.data(); }
  std::size_t SampleCount() const { return samples_.size(); }
  // Copies share `share` of `shares` equal ones of the samples into a texture of the same
  // shape: with as many shares as rows, a share is a row.
  void CopyShareTo(CpuTexture& to, std::size_t share, std::size_t shares) const;

 private:
  CpuTexture(CpuDevice& device, const D3DSURFACE_DESC& desc, int channels);
  void* HostTexels() override { return samples_.data(); }

  int channels_;
  std::vector<std::uint16_t> samples_;
};
