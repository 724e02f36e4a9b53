// SPDX-License-Identifier: Apache-2.0
// The device layer on a real Vulkan device, with validation on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"
#include "d3d9/texel_formats.h"
#include "validation.h"

namespace {

constexpr std::uint32_t kProbe[] = {
#include "probe.frag.inc"
};

// Texels as 16-bit values, row after row, Channels per texel.
struct Texels {
  UINT Width, Height, Channels;
  std::vector<std::uint16_t> Values;
  std::uint16_t At(UINT x, UINT y, UINT channel) const {
    return Values[(y * Width + x) * Channels + channel];
  }
};

// A device set up as the host sets it up, with the probe program and a render target.
class DrawTest : public ValidatedDeviceTest {
 protected:
  static constexpr UINT kTargetWidth = 6;
  static constexpr UINT kTargetHeight = 5;

  void SetUp() override {
    ValidatedDeviceTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    UsePretransformedVertices();
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    ASSERT_EQ(device->CreatePixelShader({"PROBE", kProbe}, shader.ReleaseAndGetAddressOf()),
              D3D_OK);
    target = MakeTexture(kTargetWidth, kTargetHeight, D3DFMT_A16B16G16R16, D3DUSAGE_RENDERTARGET,
                         D3DPOOL_DEFAULT);
    readback = MakeTexture(kTargetWidth, kTargetHeight, D3DFMT_A16B16G16R16, 0, D3DPOOL_SYSTEMMEM);
    quad_ = MakeQuad(kTargetWidth, kTargetHeight);
  }

  static void Write(IDirect3DTexture9* staging, const Texels& texels) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(staging->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), D3D_OK);
    const UINT rowBytes = texels.Width * texels.Channels * 2;
    for (UINT y = 0; y < texels.Height; ++y) {
      std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                  &texels.Values[y * texels.Width * texels.Channels], rowBytes);
    }
    staging->UnlockRect(0);
  }

  // A frame texture holding texels, uploaded through a system-memory texture.
  ComPtr<IDirect3DTexture9> Upload(D3DFORMAT format, const Texels& texels) {
    ComPtr<IDirect3DTexture9> staging =
        MakeTexture(texels.Width, texels.Height, format, 0, D3DPOOL_SYSTEMMEM);
    ComPtr<IDirect3DTexture9> frame =
        MakeTexture(texels.Width, texels.Height, format, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
    Write(staging.Get(), texels);
    EXPECT_EQ(device->UpdateSurface(SurfaceOf(staging.Get()).Get(), nullptr,
                                    SurfaceOf(frame.Get()).Get(), nullptr),
              D3D_OK);
    return frame;
  }

  // One frame pass with the probe program in mode (i0.x) over a source of the given size.
  Texels Draw(int mode, UINT sourceWidth, UINT sourceHeight) {
    Record(mode, sourceWidth, sourceHeight);
    return ReadTarget();
  }

  // The draw of a frame pass, recorded and not yet run.
  void Record(int mode, UINT sourceWidth, UINT sourceHeight) {
    const float constants[2][4] = {{1.0f / sourceWidth, 1.0f / sourceHeight, 0, 0}, {1, 1, 0, 0}};
    const int integers[4] = {mode, 0, 0, 0};
    device->BeginScene();
    device->SetRenderTarget(0, SurfaceOf(target.Get()).Get());
    device->SetStreamSource(0, quad_.Get(), 0, sizeof(TestVertex));
    device->SetPixelShader(shader.Get());
    device->SetPixelShaderConstantF(0, &constants[0][0], 2);
    device->SetPixelShaderConstantI(0, integers, 1);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    device->EndScene();
  }

  Texels ReadTarget() {
    EXPECT_EQ(
        device->GetRenderTargetData(SurfaceOf(target.Get()).Get(), SurfaceOf(readback.Get()).Get()),
        D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(readback->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    Texels texels{kTargetWidth, kTargetHeight, 4, {}};
    texels.Values.resize(kTargetWidth * kTargetHeight * 4);
    for (UINT y = 0; y < kTargetHeight; ++y) {
      std::memcpy(&texels.Values[y * kTargetWidth * 4],
                  static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                  kTargetWidth * BytesPerTexel(D3DFMT_A16B16G16R16));
    }
    readback->UnlockRect(0);
    return texels;
  }

  ComPtr<IDirect3DPixelShader9> shader;
  ComPtr<IDirect3DTexture9> target;
  ComPtr<IDirect3DTexture9> readback;

 private:
  ComPtr<IDirect3DVertexBuffer9> quad_;
};

// A 4 x 3 source whose red channel runs over the 16-bit range, both ends included; target
// texel p reads source texel p - (1, 1), so its reads reach one texel past every border.
TEST_F(DrawTest, RoundTripShowsTexelPositionsPointSamplingAndAddressModes) {
  constexpr UINT kWidth = 4, kHeight = 3;
  Texels source{kWidth, kHeight, 4, {}};
  auto red = [](UINT x, UINT y) {
    const UINT index = y * kWidth + x;
    return static_cast<std::uint16_t>(index == 11 ? 65535 : index * 5957);
  };
  for (UINT y = 0; y < kHeight; ++y) {
    for (UINT x = 0; x < kWidth; ++x) {
      source.Values.insert(source.Values.end(), {red(x, y), 1, 2, 3});
    }
  }
  ComPtr<IDirect3DTexture9> frame = Upload(D3DFMT_A16B16G16R16, source);
  device->SetTexture(0, frame.Get());
  device->SetTexture(1, frame.Get());

  const Texels result = Draw(0, kWidth, kHeight);

  auto clamp = [](int v, int size) { return v < 0 ? 0 : v >= size ? size - 1 : v; };
  auto wrap = [](int v, int size) { return (v % size + size) % size; };
  for (UINT y = 0; y < kTargetHeight; ++y) {
    for (UINT x = 0; x < kTargetWidth; ++x) {
      const int sx = int(x) - 1, sy = int(y) - 1;
      SCOPED_TRACE(testing::Message() << "target texel " << x << ", " << y);
      EXPECT_EQ(result.At(x, y, 0), red(clamp(sx, kWidth), clamp(sy, kHeight)));
      EXPECT_EQ(result.At(x, y, 1), red(wrap(sx, kWidth), wrap(sy, kHeight)));
      EXPECT_EQ(result.At(x, y, 2), x);
      EXPECT_EQ(result.At(x, y, 3), y);
    }
  }
}

// A sampled texel reads as it would in the original formats: missing channels are 1, and
// a luminance fills red, green and blue.
TEST_F(DrawTest, SampledFormatsFillMissingChannelsAsTheOriginalFormats) {
  struct Case {
    D3DFORMAT Format;
    std::vector<std::uint16_t> Texel;
    std::vector<std::uint16_t> Read;
  };
  const Case cases[] = {
      {D3DFMT_L16, {40000}, {40000, 40000, 40000, 65535}},
      {D3DFMT_G16R16, {40000, 123}, {40000, 123, 65535, 65535}},
      {D3DFMT_A16B16G16R16, {40000, 123, 0, 65534}, {40000, 123, 0, 65534}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.Format);
    Texels source{kTargetWidth, kTargetHeight, SamplesPerTexel(c.Format), {}};
    for (UINT i = 0; i < kTargetWidth * kTargetHeight; ++i) {
      source.Values.insert(source.Values.end(), c.Texel.begin(), c.Texel.end());
    }
    ComPtr<IDirect3DTexture9> frame = Upload(c.Format, source);
    device->SetTexture(0, frame.Get());
    const Texels result = Draw(1, kTargetWidth, kTargetHeight);
    for (UINT channel = 0; channel < 4; ++channel) {
      EXPECT_EQ(result.At(kTargetWidth - 1, kTargetHeight - 1, channel), c.Read[channel]);
    }
  }
}

// The host uploads several frames through one staging texture before it draws; each copy
// must take the staging texture's contents as they were when it was asked for.
TEST_F(DrawTest, UploadsThroughOneStagingTextureKeepTheirOwnContents) {
  ComPtr<IDirect3DTexture9> staging =
      MakeTexture(kTargetWidth, kTargetHeight, D3DFMT_L16, 0, D3DPOOL_SYSTEMMEM);
  ComPtr<IDirect3DTexture9> frames[2];
  for (std::uint16_t i = 0; i < 2; ++i) {
    frames[i] =
        MakeTexture(kTargetWidth, kTargetHeight, D3DFMT_L16, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
    Write(staging.Get(), {kTargetWidth, kTargetHeight, 1,
                          std::vector<std::uint16_t>(kTargetWidth * kTargetHeight, 1000 + i)});
    device->UpdateSurface(SurfaceOf(staging.Get()).Get(), nullptr, SurfaceOf(frames[i].Get()).Get(),
                          nullptr);
  }
  for (std::uint16_t i = 0; i < 2; ++i) {
    device->SetTexture(0, frames[i].Get());
    EXPECT_EQ(Draw(1, kTargetWidth, kTargetHeight).At(0, 0, 0), 1000 + i);
  }
}

// Draws take their texture descriptors from sets kept per distinct binding: more distinct
// bindings than are kept at once, and textures replaced by new ones (which may get the old
// ones' handles), must still read what each draw binds.
TEST_F(DrawTest, EachDrawReadsTheTexturesBoundForIt) {
  constexpr std::uint16_t kFrames = 9;  // 81 bindings of stages 0 and 1
  auto frame = [&](std::uint16_t value) {
    return Upload(D3DFMT_L16, {kTargetWidth, kTargetHeight, 1,
                               std::vector<std::uint16_t>(kTargetWidth * kTargetHeight, value)});
  };
  std::vector<ComPtr<IDirect3DTexture9>> frames(kFrames);
  for (std::uint16_t round = 1; round <= 2; ++round) {
    for (std::uint16_t i = 0; i < kFrames; ++i) {
      frames[i] = frame(1000 * round + i);
    }
    for (std::uint16_t a = 0; a < kFrames; ++a) {
      for (std::uint16_t b = 0; b < kFrames; ++b) {
        device->SetTexture(0, frames[a].Get());
        device->SetTexture(1, frames[b].Get());
        const Texels result = Draw(0, kTargetWidth, kTargetHeight);
        EXPECT_EQ(result.At(2, 2, 0), 1000 * round + a) << "round " << round;
        EXPECT_EQ(result.At(2, 2, 1), 1000 * round + b) << "round " << round;
      }
    }
  }
}

// The quad of the host is clockwise on screen: the front face of the original API.
TEST_F(DrawTest, CullModeCullsTheCounterClockwiseFaceByDefault) {
  struct Case {
    DWORD Cull;
    bool Drawn;
  };
  const Case cases[] = {{D3DCULL_NONE, true}, {D3DCULL_CCW, true}, {D3DCULL_CW, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cull mode " << c.Cull);
    ComPtr<IDirect3DTexture9> frame =
        Upload(D3DFMT_L16, {kTargetWidth, kTargetHeight, 1,
                            std::vector<std::uint16_t>(kTargetWidth * kTargetHeight, 7)});
    device->SetTexture(0, frame.Get());
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Draw(0, kTargetWidth, kTargetHeight);  // leaves (7, 7, x, y)
    device->SetRenderState(D3DRS_CULLMODE, c.Cull);
    EXPECT_EQ(Draw(1, kTargetWidth, kTargetHeight).At(3, 2, 3), c.Drawn ? 65535 : 2);
  }
}

TEST_F(DrawTest, PrepareDrawDrawsWithTheStateAsSet) {
  ComPtr<IDirect3DTexture9> frame =
      Upload(D3DFMT_L16, {kTargetWidth, kTargetHeight, 1,
                          std::vector<std::uint16_t>(kTargetWidth * kTargetHeight, 9)});
  device->SetTexture(0, frame.Get());
  Draw(1, kTargetWidth, kTargetHeight);
  const int integers[4] = {0, 0, 0, 0};
  device->SetPixelShaderConstantI(0, integers, 1);
  EXPECT_EQ(device->PrepareDraw(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_EQ(ReadTarget().At(4, 3, 2), 4);
}

// The check before timing draws quads over blocks of the target and reads back the
// blocks: each quad's render pass covers its block alone, so what was drawn before
// around it, the blocks before it among it, is kept.
TEST_F(DrawTest, QuadsOverBlocksOfTheTargetKeepTheRestOfIt) {
  ComPtr<IDirect3DTexture9> frame =
      Upload(D3DFMT_L16, {kTargetWidth, kTargetHeight, 1,
                          std::vector<std::uint16_t>(kTargetWidth * kTargetHeight, 7)});
  device->SetTexture(0, frame.Get());
  Record(0, kTargetWidth, kTargetHeight);  // (7, 7, x, y) everywhere

  struct Block {
    float Left, Top, Right, Bottom;
  };
  const Block blocks[] = {{0, 0, 2, 2}, {3, 2, 6, 5}, {1, 1, 4, 3}};
  std::vector<TestVertex> vertices;
  for (const Block& b : blocks) {
    vertices.insert(vertices.end(), {{b.Left, b.Top, 0, 1},
                                     {b.Right, b.Top, 0, 1},
                                     {b.Left, b.Bottom, 0, 1},
                                     {b.Right, b.Bottom, 0, 1}});
  }
  const ComPtr<IDirect3DVertexBuffer9> quads = MakeVertices(vertices);
  ASSERT_TRUE(quads);
  const int writeStage0[4] = {1, 0, 0, 0};  // (7, 7, 7, 65535) where drawn
  device->BeginScene();
  device->SetStreamSource(0, quads.Get(), 0, sizeof(TestVertex));
  device->SetPixelShaderConstantI(0, writeStage0, 1);
  for (UINT i = 0; i < std::size(blocks); ++i) {
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 * i, 2), D3D_OK);
  }
  device->EndScene();

  const Texels result = ReadTarget();
  for (UINT y = 0; y < kTargetHeight; ++y) {
    for (UINT x = 0; x < kTargetWidth; ++x) {
      const bool drawn = std::any_of(std::begin(blocks), std::end(blocks), [&](const Block& b) {
        return x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom;
      });
      EXPECT_EQ(result.At(x, y, 3), drawn ? 65535 : y) << "target texel " << x << ", " << y;
    }
  }
}

// Objects released while a recorded draw uses them go only once it has run: the draw
// still reads the frame, and nothing it binds is freed under it (the validation layer
// would say so).
TEST_F(DrawTest, ObjectsReleasedWhileARecordedDrawUsesThemGoOnceItHasRun) {
  ComPtr<IDirect3DTexture9> frame =
      Upload(D3DFMT_L16, {kTargetWidth, kTargetHeight, 1,
                          std::vector<std::uint16_t>(kTargetWidth * kTargetHeight, 3)});
  device->SetTexture(0, frame.Get());
  Record(1, kTargetWidth, kTargetHeight);
  frame.Reset();
  shader.Reset();
  EXPECT_EQ(ReadTarget().At(1, 1, 0), 3);
}

// The worker's use of the device: frame passes on a second thread while the first waits;
// meanwhile the first thread keeps locking a texture of its own, which the device's lock
// must keep apart from the passes.
TEST_F(DrawTest, FramePassesOnASecondThread) {
  ComPtr<IDirect3DTexture9> frame =
      Upload(D3DFMT_L16, {kTargetWidth, kTargetHeight, 1,
                          std::vector<std::uint16_t>(kTargetWidth * kTargetHeight, 5)});
  ComPtr<IDirect3DTexture9> other =
      MakeTexture(kTargetWidth, kTargetHeight, D3DFMT_L16, 0, D3DPOOL_SYSTEMMEM);
  device->SetTexture(0, frame.Get());
  std::atomic<bool> done = false;
  int wrong = 0;
  std::thread worker([&] {
    for (int pass = 0; pass < 50; ++pass) {
      wrong += Draw(1, kTargetWidth, kTargetHeight).At(1, 1, 0) != 5;
    }
    done = true;
  });
  while (!done) {
    D3DLOCKED_RECT locked;
    other->LockRect(0, &locked, nullptr, 0);
    other->UnlockRect(0);
  }
  worker.join();
  EXPECT_EQ(wrong, 0);
}

// The adapter tells its driver and the API version it supports, for result files.
TEST_F(ValidatedDeviceTest, AdapterIdentifierNamesTheDriverAndItsVersions) {
  D3DADAPTER_IDENTIFIER9 identifier{};
  ASSERT_EQ(d3d->GetAdapterIdentifier(ChooseTestAdapter(*d3d), 0, &identifier), D3D_OK);
  EXPECT_FALSE(identifier.DriverVersion.empty());
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
  char end = 0;
  EXPECT_EQ(std::sscanf(identifier.ApiVersion.c_str(), "%u.%u.%u%c", &major, &minor, &patch, &end),
            3)
      << identifier.ApiVersion;
  EXPECT_GE(major * 1000 + minor, 1001u) << identifier.ApiVersion;
}

TEST_F(ValidatedDeviceTest, SystemMemoryTexturesAreZeroFilledAndTightlyPitched) {
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(D3DXCreateTexture(device.Get(), 33, 17, 1, 0, D3DFMT_G16R16, D3DPOOL_SYSTEMMEM,
                              texture.ReleaseAndGetAddressOf()),
            D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(locked.Pitch, 33 * 4);
  const auto* bytes = static_cast<const std::uint8_t*>(locked.pBits);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 33 * 4 * 17),
            std::vector<std::uint8_t>(33 * 4 * 17, 0));
  texture->UnlockRect(0);
}

TEST_F(ValidatedDeviceTest, CreateTextureFailsWithTheResultOfItsCause) {
  struct Case {
    const char* What;
    UINT Width, Height;
    DWORD Usage;
    D3DFORMAT Format;
    D3DPOOL Pool;
    HRESULT Result;
  };
  // Beyond any device's limit of 2D images.
  constexpr UINT kHuge = 1u << 20;
  const Case cases[] = {
      {"too wide", kHuge, 8, D3DUSAGE_DYNAMIC, D3DFMT_L16, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
      {"too high", 8, kHuge, 0, D3DFMT_L16, D3DPOOL_SYSTEMMEM, D3DERR_INVALIDCALL},
      {"target too wide", kHuge, 8, D3DUSAGE_RENDERTARGET, D3DFMT_A16B16G16R16, D3DPOOL_DEFAULT,
       D3DERR_INVALIDCALL},
      {"empty", 0, 8, 0, D3DFMT_L16, D3DPOOL_SYSTEMMEM, D3DERR_INVALIDCALL},
      {"target in system memory", 8, 8, D3DUSAGE_RENDERTARGET, D3DFMT_A16B16G16R16,
       D3DPOOL_SYSTEMMEM, D3DERR_INVALIDCALL},
      {"unknown format", 8, 8, 0, static_cast<D3DFORMAT>(21), D3DPOOL_DEFAULT, D3DERR_NOTAVAILABLE},
  };
  for (const Case& c : cases) {
    ComPtr<IDirect3DTexture9> texture;
    EXPECT_EQ(D3DXCreateTexture(device.Get(), c.Width, c.Height, 1, c.Usage, c.Format, c.Pool,
                                texture.ReleaseAndGetAddressOf()),
              c.Result)
        << c.What;
    EXPECT_FALSE(texture) << c.What;
  }
}

// The terminal's end-to-end tests look for these lines. Malformed SPIR-V is a message the
// validation layer always gives.
TEST(Direct3DCreate9, TaluvicValidationWritesEachMessageToStandardError) {
  setenv("TALUVIC_VALIDATION", "1", 1);
  auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION | 0x80000000));
  unsetenv("TALUVIC_VALIDATION");
  ASSERT_TRUE(d3d);
  ComPtr<IDirect3DDevice9> device;
  ASSERT_EQ(d3d->CreateDevice(ChooseTestAdapter(*d3d), D3DDEVTYPE_HAL, nullptr, 0, nullptr,
                              device.ReleaseAndGetAddressOf()),
            D3D_OK);
  const std::uint32_t malformed[] = {0x07230203, 0x00010000, 0, 1, 0};
  ComPtr<IDirect3DPixelShader9> shader;
  testing::internal::CaptureStderr();
  device->CreatePixelShader({"MALFORMED", malformed}, shader.ReleaseAndGetAddressOf());
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(written.rfind("Vulkan validation: ", 0), 0u) << written;
}

}  // namespace
