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

using MemoryTest = ValidatedDeviceTest;

// Every kind of texture a run makes, uploaded through staging textures, drawn with, and
// read back, twice over with the textures of the first round released: what a sweep
// does from run to run. Frames of 1440x1080 need more than one block of memory.
TEST_F(MemoryTest, EveryTextureKindIsMadeUploadedDrawnAndReadBack) {
  UsePretransformedVertices();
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

    const ComPtr<IDirect3DVertexBuffer9> vertices = MakeQuad(size.Width, size.Height);
    ASSERT_TRUE(vertices);

    device->BeginScene();
    device->SetRenderTarget(0, SurfaceOf(target.Get()).Get());
    device->SetStreamSource(0, vertices.Get(), 0, sizeof(TestVertex));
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
