// SPDX-License-Identifier: Apache-2.0
#include "d3d9/cpu/texture.h"

#include <cstring>
#include <new>

#include "d3d9/texel_formats.h"

// Creates a texture whose texels are zeroed 16-bit samples in a host vector, and copies it share
// by share. Create reports an unsupported format or a failed allocation as an HRESULT and sets the
// output only on success.
CpuTexture::CpuTexture(CpuDevice& device, const D3DSURFACE_DESC& desc, int channels)
    : TextureCore(device, desc, BytesPerTexel(desc.Format)), channels_(channels) {}

HRESULT CpuTexture::Create(CpuDevice& device, const D3DSURFACE_DESC& desc,
                           IDirect3DTexture9** texture) {
  const int channels = SamplesPerTexel(desc.Format);
  if (channels == 0) {
    return D3DERR_NOTAVAILABLE;
  }
  auto result = ComPtr<CpuTexture>::Adopt(new (std::nothrow) CpuTexture(device, desc, channels));
  if (!result) {
    return E_OUTOFMEMORY;
  }
  try {
    result->samples_.assign(std::size_t{desc.Width} * desc.Height * channels, 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *texture = result.Detach();
  return D3D_OK;
}

void CpuTexture::CopyShareTo(CpuTexture& to, std::size_t share, std::size_t shares) const {
  // Multiplying before dividing makes each share end where the next starts: 10 samples in 3 shares
  // split at 3 and 6.
  const std::size_t first = samples_.size() * share / shares;
  const std::size_t end = samples_.size() * (share + 1) / shares;
  std::memcpy(to.samples_.data() + first, samples_.data() + first,
              (end - first) * sizeof(std::uint16_t));
}
