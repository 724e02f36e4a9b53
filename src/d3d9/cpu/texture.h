// A one-level texture of the CPU device and its surface: the texels in host memory, in
// their format, whatever the pool.
#pragma once

#include <cstdint>
#include <vector>

#include "d3d9/com_ptr.h"
#include "d3d9/cpu/device.h"
#include "d3d9/cpu/sampled_frame.h"
#include "d3d9/d3d9.h"
#include "d3d9/ref_counted.h"

class CpuTexture;

// The largest side the device takes; the GPUs' common limit.
inline constexpr UINT kCpuMaxTextureSide = 16384;

// Level 0 of a texture. It shares the texture's reference count, so holding the surface
// keeps the texture.
class CpuSurface final : public IDirect3DSurface9 {
 public:
  explicit CpuSurface(CpuTexture& texture) : texture_(texture) {}
  UINT AddRef() override;
  UINT Release() override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  CpuTexture& Texture() const { return texture_; }

 private:
  CpuTexture& texture_;
};

class CpuTexture final : public RefCounted<IDirect3DTexture9> {
 public:
  // With the device locked.
  static HRESULT Create(CpuDevice& device, UINT width, UINT height, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture9** texture);
  ~CpuTexture() override;

  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  const CpuDevice& Device() const { return *device_; }
  const D3DSURFACE_DESC& Desc() const { return desc_; }
  bool InSystemMemory() const { return desc_.Pool == D3DPOOL_SYSTEMMEM; }
  int Channels() const { return channels_; }
  // Samples row by row, `Channels()` to a texel.
  const std::uint16_t* Samples() const { return samples_.data(); }
  std::uint16_t* Samples() { return samples_.data(); }
  std::size_t SampleCount() const { return samples_.size(); }
  // Changes whenever the samples may have: a copy or a draw into it.
  std::uint64_t Version() const { return version_; }
  void Changed();
  // The texture as a draw samples it, kept between draws (with the device locked).
  SampledFrame& Sampled() { return sampled_; }

 private:
  CpuTexture(CpuDevice& device, const D3DSURFACE_DESC& desc, int channels);

  ComPtr<CpuDevice> device_;
  D3DSURFACE_DESC desc_;
  int channels_;
  std::vector<std::uint16_t> samples_;
  std::uint64_t version_ = 0;
  SampledFrame sampled_;
  CpuSurface surface_{*this};
};
