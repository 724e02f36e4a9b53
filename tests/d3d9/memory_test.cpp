// SPDX-License-Identifier: Apache-2.0
// The device's memory on every implementation, the mock driver's discrete layout among
// them: device creation, every kind of texture and buffer, and the staging paths, with
// validation on. The mock executes nothing, so no test here reads a texel value.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"
#include "validation.h"

namespace {

constexpr std::uint32_t kProbe[] = {
#include "probe.frag.inc"
};

struct Vertex {
  float X, Y, Z, Rhw;
};

class MemoryTest : public ValidatedDeviceTest {
 protected:
  ComPtr<IDirect3DTexture9> MakeTexture(UINT width, UINT height, D3DFORMAT format, DWORD usage,
                                        D3DPOOL pool) {
    ComPtr<IDirect3DTexture9> texture;
    EXPECT_EQ(D3DXCreateTexture(device.Get(), width, height, 1, usage, format, pool,
                                texture.ReleaseAndGetAddressOf()),
              D3D_OK)
        << width << "x" << height << " format " << format << " pool " << pool;
    return texture;
  }

  static ComPtr<IDirect3DSurface9> SurfaceOf(IDirect3DTexture9* texture) {
    ComPtr<IDirect3DSurface9> surface;
    texture->GetSurfaceLevel(0, surface.ReleaseAndGetAddressOf());
    return surface;
  }
};

// Every kind of texture a run makes, uploaded through staging textures, drawn with, and
// read back, twice over with the textures of the first round released: what a sweep
// does from run to run. Frames of 1440x1080 need more than one block of memory.
TEST_F(MemoryTest, EveryTextureKindIsMadeUploadedDrawnAndReadBack) {
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0}, D3DDECL_END};
  ComPtr<IDirect3DVertexDeclaration9> declaration;
  ASSERT_EQ(device->CreateVertexDeclaration(elements, declaration.ReleaseAndGetAddressOf()),
            D3D_OK);
  device->SetVertexDeclaration(declaration.Get());
  ComPtr<IDirect3DPixelShader9> shader;
  ASSERT_EQ(device->CreatePixelShader({"PROBE", kProbe}, shader.ReleaseAndGetAddressOf()), D3D_OK);

  struct Size {
    UINT Width, Height;
  };
  for (const Size size : {Size{1440, 1080}, Size{33, 17}}) {
    SCOPED_TRACE(testing::Message() << size.Width << "x" << size.Height);
    std::vector<ComPtr<IDirect3DTexture9>> frames;
    for (const D3DFORMAT format : {D3DFMT_L16, D3DFMT_G16R16, D3DFMT_A16B16G16R16}) {
      ComPtr<IDirect3DTexture9> staging =
          MakeTexture(size.Width, size.Height, format, 0, D3DPOOL_SYSTEMMEM);
      ComPtr<IDirect3DTexture9> frame =
          MakeTexture(size.Width, size.Height, format, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
      ASSERT_TRUE(staging && frame);
      D3DLOCKED_RECT locked;
      ASSERT_EQ(staging->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
      std::memset(locked.pBits, 0x5a, static_cast<size_t>(locked.Pitch) * size.Height);
      staging->UnlockRect(0);
      EXPECT_EQ(device->UpdateSurface(SurfaceOf(staging.Get()).Get(), nullptr,
                                      SurfaceOf(frame.Get()).Get(), nullptr),
                D3D_OK);
      frames.push_back(frame);
    }
    ComPtr<IDirect3DTexture9> target = MakeTexture(size.Width, size.Height, D3DFMT_A16B16G16R16,
                                                   D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    ComPtr<IDirect3DTexture9> readback =
        MakeTexture(size.Width, size.Height, D3DFMT_A16B16G16R16, 0, D3DPOOL_SYSTEMMEM);
    ASSERT_TRUE(target && readback);

    const float w = static_cast<float>(size.Width), h = static_cast<float>(size.Height);
    const Vertex quad[4] = {{0, 0, 0, 1}, {w, 0, 0, 1}, {0, h, 0, 1}, {w, h, 0, 1}};
    ComPtr<IDirect3DVertexBuffer9> vertices;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof(quad), D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                         vertices.ReleaseAndGetAddressOf()),
              D3D_OK);
    void* data;
    ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, quad, sizeof(quad));
    vertices->Unlock();

    device->BeginScene();
    device->SetRenderTarget(0, SurfaceOf(target.Get()).Get());
    device->SetStreamSource(0, vertices.Get(), 0, sizeof(Vertex));
    device->SetPixelShader(shader.Get());
    for (DWORD stage = 0; stage < frames.size(); ++stage) {
      device->SetTexture(stage, frames[stage].Get());
    }
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    device->EndScene();
    EXPECT_EQ(
        device->GetRenderTargetData(SurfaceOf(target.Get()).Get(), SurfaceOf(readback.Get()).Get()),
        D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(readback->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    readback->UnlockRect(0);
    for (DWORD stage = 0; stage < frames.size(); ++stage) {
      device->SetTexture(stage, nullptr);
    }
  }
}

// A texture larger than a block of memory gets a block of its own.
TEST_F(MemoryTest, ATextureLargerThanABlockIsMade) {
  ComPtr<IDirect3DTexture9> frame =
      MakeTexture(4096, 2048, D3DFMT_A16B16G16R16, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
  ComPtr<IDirect3DTexture9> staging =
      MakeTexture(4096, 2048, D3DFMT_A16B16G16R16, 0, D3DPOOL_SYSTEMMEM);
  EXPECT_TRUE(frame && staging);
}

}  // namespace
