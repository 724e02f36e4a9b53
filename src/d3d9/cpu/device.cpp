// SPDX-License-Identifier: Apache-2.0
#include "d3d9/cpu/device.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "d3d9/cpu/pixel_shader.h"
#include "d3d9/cpu/texture.h"
#include "d3d9/cpu/vertex_buffer.h"

namespace {

// The most samples a thread copies at a time.
constexpr std::size_t kCopyPiece = 16384;

// On every thread: one alone would not reach the memory's speed. The pieces are as many
// for each thread, so that each thread copies the share of the image whose lines it draws
// (the pool's blocks), which its caches hold.
void CopySamples(WorkerPool& workers, TextureCore& from, TextureCore& to) {
  const auto& source = static_cast<CpuTexture&>(from);
  std::uint16_t* const destination = static_cast<CpuTexture&>(to).Samples();
  const std::size_t count = source.SampleCount();
  if (count == 0) {
    return;
  }
  const auto threads = static_cast<std::size_t>(workers.Threads());
  const std::size_t pieces =
      threads * ((count + threads * kCopyPiece - 1) / (threads * kCopyPiece));
  const std::size_t piece = (count + pieces - 1) / pieces;
  workers.Run(static_cast<int>(pieces), [&](int, int k) {
    const std::size_t first = std::min(count, k * piece);
    std::memcpy(destination + first, source.Samples() + first,
                std::min(piece, count - first) * sizeof(std::uint16_t));
  });
}

}  // namespace

HRESULT CpuDevice::Create(ComPtr<IDirect3D9> direct3d, bool multithreaded,
                          IDirect3DDevice9** device) {
  if (device == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  try {
    *device = new CpuDevice(std::move(direct3d), multithreaded);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::system_error&) {
    return E_OUTOFMEMORY;  // the system has no threads to spare
  }
  return D3D_OK;
}

HRESULT CpuDevice::NewTexture(const D3DSURFACE_DESC& desc, IDirect3DTexture9** texture) {
  return CpuTexture::Create(*this, desc, texture);
}

HRESULT CpuDevice::NewVertexBuffer(UINT length, IDirect3DVertexBuffer9** buffer) {
  return CpuVertexBuffer::Create(*this, length, buffer);
}

HRESULT CpuDevice::NewPixelShader(const D3DPIXELSHADERCODE& code, IDirect3DPixelShader9** shader) {
  if (code.Native == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *shader = new (std::nothrow) CpuPixelShader(*this, *code.Native);
  return *shader != nullptr ? D3D_OK : E_OUTOFMEMORY;
}

UINT CpuDevice::MaxTextureSide() const {
  return kCpuMaxTextureSide;
}

HRESULT CpuDevice::Upload(TextureCore& from, TextureCore& to) {
  CopySamples(workers_, from, to);
  return D3D_OK;
}

HRESULT CpuDevice::ReadBack(TextureCore& from, TextureCore& to) {
  CopySamples(workers_, from, to);
  return D3D_OK;
}
