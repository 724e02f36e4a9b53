// SPDX-License-Identifier: Apache-2.0
#include "d3d9/cpu/device.h"

#include <cstring>
#include <new>

#include "d3d9/cpu/pixel_shader.h"
#include "d3d9/cpu/texture.h"
#include "d3d9/cpu/vertex_buffer.h"

namespace {

void CopySamples(TextureCore& from, TextureCore& to) {
  auto& source = static_cast<CpuTexture&>(from);
  std::memcpy(static_cast<CpuTexture&>(to).Samples(), source.Samples(),
              source.SampleCount() * sizeof(std::uint16_t));
}

}  // namespace

HRESULT CpuDevice::Create(ComPtr<IDirect3D9> direct3d, bool multithreaded,
                          IDirect3DDevice9** device) {
  if (device == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *device = new (std::nothrow) CpuDevice(std::move(direct3d), multithreaded);
  return *device != nullptr ? D3D_OK : E_OUTOFMEMORY;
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
  CopySamples(from, to);
  static_cast<CpuTexture&>(to).Changed();
  return D3D_OK;
}

HRESULT CpuDevice::ReadBack(TextureCore& from, TextureCore& to) {
  CopySamples(from, to);
  return D3D_OK;
}
