// SPDX-License-Identifier: Apache-2.0
// The CPU device behind the layer: its place among the adapters, the draws it refuses,
// the address modes of every stage, object lifetimes and frame passes that allocate
// nothing. Its kernels' results are the kernel tests' (tests/kernels), on both devices.
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <regex>
#include <span>
#include <vector>

#include "app/kernel_tool/frame_patterns.h"
#include "app/kernel_tool/kernel_run.h"
#include "benchmark.h"
#include "d3d9/adapter_choice.h"
#include "d3d9/cpu/simd.h"
#include "d3d9/cpu/stage_lines.h"
#include "device_state.h"
#include "kernels/shipped_kernels.h"
#include "recorded_messages.h"
#include "reference/arithmetic.h"
#include "run_geometry.h"
#include "validation.h"

namespace {

std::atomic<long> Allocations{0};

}  // namespace

// Every allocation of the program passes here, so a test can see that a stretch of code
// made none.
void* operator new(std::size_t size) {
  ++Allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

TEST(CpuDeviceAdapter, ComesAfterTheGpusAndBeforeVulkansCpuImplementations) {
  const auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  ASSERT_TRUE(d3d);
  const std::vector<D3DADAPTER_IDENTIFIER9> adapters = GetAdapterIdentifiers(*d3d);
  int found = 0;
  for (std::size_t i = 0; i < adapters.size(); ++i) {
    if (adapters[i].Kind == D3DADAPTERKIND::Processor) {
      ++found;
      EXPECT_TRUE(IsCpuAdapter(adapters[i]));
      EXPECT_TRUE(std::regex_match(adapters[i].Description,
                                   std::regex(R"(.+ \([1-9][0-9]* threads, [A-Za-z0-9_-]+\))")))
          << adapters[i].Description;
      EXPECT_EQ(FormatUuid(adapters[i].DeviceIdentifier), "74616c75-7669-632d-6370-752d64657600");
      EXPECT_EQ(adapters[i].DriverVersion, PROJECT_VERSION);
    }
    for (std::size_t j = i + 1; j < adapters.size(); ++j) {
      EXPECT_LE(adapters[i].Kind, adapters[j].Kind) << i << " " << j;
    }
  }
  EXPECT_EQ(found, 1);
}

// The similarity weight's 2^x against the exact value: within two ulp over the range
// where a weight can matter, exactly 1 at 0, and 2^-100 below that.
TEST(CpuDeviceArithmetic, Exp2IsWithinTwoUlp) {
  std::vector<float> exponents;
  for (int i = 0; i < (1 << 20); ++i) {
    exponents.push_back(-100.0f * static_cast<float>(i) / (1 << 20));
  }
  exponents.insert(exponents.end(), {0.0f, -0.0f, -100.0f, -150.0f});
  exponents.resize((exponents.size() + cpu_simd::kMaxLanes - 1) / cpu_simd::kMaxLanes *
                   cpu_simd::kMaxLanes);
  std::vector<float> weights(exponents.size());
  cpu_simd::Exp2(exponents.data(), exponents.size(), weights.data());
  double worst = 0.0;
  for (std::size_t i = 0; i < (1 << 20); ++i) {
    const double exact = std::exp2(static_cast<double>(exponents[i]));
    const double ulp = std::ldexp(1.0, std::ilogb(exact) - 23);
    worst = std::max(worst, std::abs(weights[i] - exact) / ulp);
  }
  EXPECT_LE(worst, 2.0);
  const std::size_t tail = 1 << 20;
  EXPECT_EQ(weights[tail], 1.0f);
  EXPECT_EQ(weights[tail + 1], 1.0f);
  EXPECT_EQ(weights[tail + 2], std::ldexp(1.0f, -100));
  EXPECT_EQ(weights[tail + 3], std::ldexp(1.0f, -100));
}

// A sample as the sampler reads it is n / 65535, rounded as the division rounds, for every
// 16-bit n and on every SIMD target the processor has; the count leaves a tail shorter than
// a vector.
TEST(CpuDeviceArithmetic, SamplesConvertAsTheirQuotient) {
  std::vector<std::uint16_t> samples(65536 + 3);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::uint16_t>(65535 - i % 65536);
  }
  struct BestTargetAfterwards {
    ~BestTargetAfterwards() { hwy::SetSupportedTargetsForTest(0); }
  } restore;
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    std::vector<float> floats(samples.size());
    cpu_simd::ToFloat(samples.data(), samples.size(), floats.data());
    int wrong = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      wrong += floats[i] != static_cast<float>(samples[i]) / 65535.0f;
    }
    EXPECT_EQ(wrong, 0) << cpu_simd::TargetName();
  }
}

// Windows of every shape the device accepts, down to the sample alone, in both orders of
// frames, on every SIMD target: each candidate counts once, against the reference model's
// arithmetic taken candidate by candidate (the sums in another order, so within rounding).
TEST(CpuDeviceArithmetic, WindowsOfAnyShapeTakeEachCandidateOnce) {
  constexpr int kSpan = 24;  // samples filtered: whole vectors, and a part of one
  constexpr int kMargin = 8;
  constexpr int kPitch = kSpan + 2 * kMargin + cpu_simd::kMaxLanes;
  constexpr int kLines = 9;
  constexpr int kLine = 4;      // the filtered line
  constexpr float kH2 = 2e-3f;  // every candidate of the noise below gets a weight that shows
  std::vector<std::vector<float>> frames(5, std::vector<float>(kPitch * kLines));
  std::srand(3);
  for (auto& frame : frames) {
    std::generate(frame.begin(), frame.end(),
                  [] { return 0.5f + 0.02f * static_cast<float>(std::rand() % 1000) / 999.0f; });
  }
  std::vector<cpu_simd::FrameLines> lines;
  for (auto& frame : frames) {
    lines.push_back({frame.data() + kMargin, 0, kPitch});
  }
  struct Window {
    int Frames, FirstColumn, Columns, FirstLine, Lines;
    bool FrameInnermost;
  };
  const Window windows[] = {{1, 0, 1, 0, 1, false},  {1, 0, 1, -1, 3, false},
                            {1, -2, 5, 0, 1, false}, {3, 0, 1, 0, 1, true},
                            {3, 0, 2, -1, 2, true},  {5, 0, 1, -2, 5, false},
                            {3, -1, 3, -1, 3, true}, {5, -1, 3, -1, 3, true}};
  struct BestTargetAfterwards {
    ~BestTargetAfterwards() { hwy::SetSupportedTargetsForTest(0); }
  } restore;
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    for (const Window& window : windows) {
      const NativeGeometry geometry{
          window.FirstColumn, window.Columns, window.FirstLine, window.Lines, 0, kH2};
      const cpu_simd::FilterJob job{lines.data(), window.Frames, window.FrameInnermost, 1,
                                    geometry};
      std::vector<float> out(kSpan + cpu_simd::kMaxLanes);
      cpu_simd::FilterSpan(job, kLine, 0, kSpan, out.data());
      const cpu_simd::FrameLines& centre = lines[window.Frames / 2];
      auto patchAt = [](const cpu_simd::FrameLines& frame, int y, int x) {
        reference::Patch patch;
        for (int row = 0; row < 3; ++row) {
          for (int column = 0; column < 3; ++column) {
            patch[row][column] = frame.Line(y + row - 1)[x + column - 1];
          }
        }
        return patch;
      };
      for (int x = 0; x < kSpan; ++x) {
        const reference::Patch own = patchAt(centre, kLine, x);
        float weightSum = 0.0f;
        float weightedSum = 0.0f;
        for (const cpu_simd::FrameLines& frame : std::span(lines).first(window.Frames)) {
          for (int dy = window.FirstLine; dy < window.FirstLine + window.Lines; ++dy) {
            for (int dx = window.FirstColumn; dx < window.FirstColumn + window.Columns; ++dx) {
              const float weight = reference::SimilarityWeight(
                  reference::PatchDistance(own, patchAt(frame, kLine + dy, x + dx)), kH2);
              weightSum += weight;
              weightedSum += weight * frame.Line(kLine + dy)[x + dx];
            }
          }
        }
        EXPECT_NEAR(out[x], reference::Normalise(weightedSum, weightSum), 2e-6f)
            << hwy::TargetName(target) << ", window of " << window.Frames << " x " << window.Lines
            << " x " << window.Columns << ", sample " << x;
      }
    }
  }
}

struct Vertex {
  float X, Y, Z, Rhw;
};

// The CPU device with the host's fixed state, PS2T0 and PS2T1, a 24 x 3 L16 frame set,
// a 6 x 3 target and the quad over it; Draw() draws as the host does.
class CpuDrawTest : public ValidatedDeviceTest {
 protected:
  static constexpr int kFrameWidth = 8;  // pixels: 24 samples, 6 output texels a row
  static constexpr int kFrameHeight = 3;

  UINT Adapter(IDirect3D9& direct3d) override { return CpuDeviceAdapter(direct3d); }

  void SetUp() override {
    shaders.clear();
    frames.clear();
    ValidatedDeviceTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(SetFixedDeviceState(*device).Failed());
    for (const char* name : {"PS2T0", "PS2T1"}) {
      const KernelResource* kernel = FindResource(name, kPixelShaderType);
      ASSERT_TRUE(kernel);
      ASSERT_EQ(device->CreatePixelShader({kernel->Name, kernel->Words, kernel->Native},
                                          shaders.emplace_back().ReleaseAndGetAddressOf()),
                D3D_OK);
    }
    const reference::FamilyLayout layout =
        reference::LayoutFor(TKernelFamily::Test2, kFrameWidth, kFrameHeight);
    for (int stage = 0; stage < 3; ++stage) {
      frames.push_back(Texture(layout.InputWidth, layout.InputHeight, D3DFMT_L16, 0));
    }
    target = Texture(layout.OutputWidth, layout.OutputHeight, D3DFMT_A16B16G16R16,
                     D3DUSAGE_RENDERTARGET);
    target->GetSurfaceLevel(0, targetSurface.ReleaseAndGetAddressOf());
    ASSERT_EQ(CreateQuad(*device, static_cast<float>(layout.OutputWidth),
                         static_cast<float>(layout.OutputHeight), quad),
              D3D_OK);
    FillConstants(constants, 0, {layout.InputWidth, layout.InputHeight}, 1, 1.0f, 0.0f);
    device->SetRenderTarget(0, targetSurface.Get());
    device->SetStreamSource(0, quad.Get(), 0, kQuadVertexStride);
    device->SetPixelShader(shaders[0].Get());
    device->SetPixelShaderConstantF(0, constants.F[0].data(), 4);
    device->SetPixelShaderConstantI(0, constants.I[0].data(), 1);
    device->SetTexture(0, frames[0].Get());
  }

  ComPtr<IDirect3DTexture9> Texture(int width, int height, D3DFORMAT format, DWORD usage) {
    ComPtr<IDirect3DTexture9> texture;
    EXPECT_EQ(device->CreateTexture(width, height, 1, usage, format, D3DPOOL_DEFAULT,
                                    texture.ReleaseAndGetAddressOf()),
              D3D_OK);
    return texture;
  }

  HRESULT Draw() { return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2); }

  void SetQuad(const Vertex (&vertices)[4]) {
    void* data = nullptr;
    quad->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices, sizeof(vertices));
    quad->Unlock();
  }

  std::vector<ComPtr<IDirect3DPixelShader9>> shaders;
  std::vector<ComPtr<IDirect3DTexture9>> frames;
  ComPtr<IDirect3DTexture9> target;
  ComPtr<IDirect3DSurface9> targetSurface;
  ComPtr<IDirect3DVertexBuffer9> quad;
  TKernelConstants constants;
};

// Every draw the host never asks for is refused, and leaves the target alone.
TEST_F(CpuDrawTest, RefusesEveryDrawButRectanglesOfTheTargetWithTheKernelsFrames) {
  ASSERT_EQ(Draw(), D3D_OK);
  struct Misuse {
    const char* What;
    std::function<HRESULT()> Do;
  };
  const float w = 6.0f, h = 3.0f;
  const Misuse misuses[] = {
      {"one triangle", [this] { return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 1); }},
      {"a quad past the target's edge",
       [&] {
         SetQuad({{0, 0, 0, 1}, {w + 1, 0, 0, 1}, {0, h, 0, 1}, {w + 1, h, 0, 1}});
         return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
       }},
      {"a quad off the texel grid",
       [&] {
         SetQuad({{0.5f, 0, 0, 1}, {w, 0, 0, 1}, {0.5f, h, 0, 1}, {w, h, 0, 1}});
         return Draw();
       }},
      {"corners in an order that leaves a hole",
       [&] {
         SetQuad({{0, 0, 0, 1}, {w, h, 0, 1}, {0, h, 0, 1}, {w, 0, 0, 1}});
         return Draw();
       }},
      {"the quad culled",
       [this] {
         device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
         return Draw();
       }},
      {"vertices past the buffer",
       [this] { return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2); }},
      {"no kernel",
       [this] {
         device->SetPixelShader(nullptr);
         return Draw();
       }},
      {"a stage the kernel reads left empty",
       [this] {
         device->SetPixelShader(shaders[1].Get());
         device->SetTexture(1, frames[1].Get());
         return Draw();
       }},
      {"a frame of another format",
       [this] {
         frames[0] = Texture(12, 3, D3DFMT_G16R16, 0);
         device->SetTexture(0, frames[0].Get());
         return Draw();
       }},
      {"frames of two sizes",
       [this] {
         device->SetPixelShader(shaders[1].Get());
         frames[2] = Texture(23, 3, D3DFMT_L16, 0);
         for (DWORD stage = 0; stage < 3; ++stage) {
           device->SetTexture(stage, frames[stage].Get());
         }
         return Draw();
       }},
      {"linear filtering",
       [this] {
         device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
         return Draw();
       }},
      {"a window of no positions",
       [this] {
         const int zero[4] = {};
         device->SetPixelShaderConstantI(0, zero, 1);
         return Draw();
       }},
      {"a frame released while bound",
       [this] {
         frames[0].Reset();
         return Draw();
       }},
  };
  for (const Misuse& misuse : misuses) {
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(misuse.Do(), D3DERR_INVALIDCALL) << misuse.What;
  }
  const std::uint32_t spirv[] = {0x07230203};
  ComPtr<IDirect3DPixelShader9> shader;
  EXPECT_EQ(device->CreatePixelShader({"PROBE", spirv}, shader.ReleaseAndGetAddressOf()),
            D3DERR_INVALIDCALL)
      << "a program without a native form";
}

// Each stage follows its own address modes: with `H2` 0 and r = 1, output sample 0 of
// texel (0, 0) of PS2T1 is the mean of columns -1..1 and rows -1..1 of its three frames.
// Only stage 1 holds anything but zeros, so it is a ninth of that stage's 3 x 3 samples,
// the column and row -1 resolved by the modes set on stage 1.
TEST(CpuDeviceSampling, EachStageFollowsItsOwnAddressModes) {
  struct Case {
    D3DTEXTUREADDRESS U, V;
    int Left, Above;  // the column and row that -1 reads
  };
  const int width = 24, height = 3;
  const Case cases[] = {{D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, 0, 0},
                        {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, width - 1, 0},
                        {D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, 0, height - 1},
                        {D3DTADDRESS_MIRROR, D3DTADDRESS_WRAP, 0, height - 1}};
  const auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  ASSERT_TRUE(d3d);
  ComPtr<IDirect3DDevice9> device;
  ASSERT_EQ(d3d->CreateDevice(CpuDeviceAdapter(*d3d), D3DDEVTYPE_HAL, nullptr, 0, nullptr,
                              device.ReleaseAndGetAddressOf()),
            D3D_OK);
  const KernelResource* kernel = FindResource("PS2T1", kPixelShaderType);
  ComPtr<IDirect3DPixelShader9> shader;
  ASSERT_EQ(device->CreatePixelShader({kernel->Name, kernel->Words, kernel->Native},
                                      shader.ReleaseAndGetAddressOf()),
            D3D_OK);
  const reference::Frame zeros{width, height, 1, std::vector<std::uint16_t>(width * height)};
  std::vector<reference::Frame> frames{zeros, zeros, zeros};
  for (int i = 0; i < width * height; ++i) {
    frames[1].Samples[i] = static_cast<std::uint16_t>(1000 * (i / width) + 10 * (i % width));
  }
  for (const Case& c : cases) {
    device->SetSamplerState(1, D3DSAMP_ADDRESSU, c.U);
    device->SetSamplerState(1, D3DSAMP_ADDRESSV, c.V);
    reference::KernelOutput output;
    const KernelJob job{shader.Get(), TKernelFamily::Test2, frames, {1, 0.0f, 0.0f}, 6, 3};
    ASSERT_EQ(RunKernel(*device, job, output), "");
    double sum = 0.0;
    for (int y : {c.Above, 0, 1}) {
      for (int x : {c.Left, 0, 1}) {
        sum += frames[1].At(x, y, 0);
      }
    }
    EXPECT_NEAR(output.At(0, 0, 0), sum / 27.0, 0.5 + 1e-3) << c.U << " " << c.V;
  }
}

// A thread's window of a stage's lines, moved down a line at a time, past the room it has,
// back up and far down: every line it gives holds, margins and lines beyond the frame
// included, the sample its address modes read there.
TEST(CpuStageLines, AWindowGivesTheSamplesTheAddressModesRead) {
  const int width = 5, height = 3, channels = 2;
  std::vector<std::uint16_t> samples(width * height * channels);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::uint16_t>(997 * i);
  }
  const FrameMargins margins{7, 6};
  const int lines = 4;
  const SamplerAddress modes[] = {{D3DTADDRESS_MIRROR, D3DTADDRESS_WRAP},
                                  {D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR}};
  for (const SamplerAddress address : modes) {
    StageLines stage;
    stage.Set({samples.data(), width, height, channels}, address, margins);
    LineWindow window;
    window.Prepare(lines, stage.Pitch());
    for (const int first : {-2, -1, 0, 1, 2, 3, 4, 5, 6, -3, 12, 13}) {
      const cpu_simd::FrameLines reached = window.Reach(stage, first, first + lines - 1);
      for (int y = first; y < first + lines; ++y) {
        for (int p = -margins.Left; p < width * channels + margins.Right; ++p) {
          const int texel = (p + channels * width) / channels - width;
          const int sample =
              (ResolveTexel(y, height, address.V) * width + ResolveTexel(texel, width, address.U)) *
                  channels +
              p - texel * channels;
          ASSERT_EQ(reached.Line(y)[p], samples[sample] / 65535.0f)
              << "modes " << address.U << "," << address.V << " window from " << first << " line "
              << y << " position " << p;
        }
      }
    }
  }
}

// Uploads, a draw and its read-back are recorded and run together. Whatever the order of
// the calls, and whatever happens to a staging texture after its upload, the output is
// that of a draw made afresh over the samples last uploaded before the draw.
TEST_F(CpuDrawTest, RecordedWorkGivesTheOutputOfTheCallsInTheirOrder) {
  const reference::FamilyLayout layout =
      reference::LayoutFor(TKernelFamily::Test2, kFrameWidth, kFrameHeight);
  const int samples = layout.InputWidth * layout.InputHeight;
  std::vector<reference::Frame> contents(3, {layout.InputWidth, layout.InputHeight, 1, {}});
  std::vector<std::vector<std::uint16_t>> expected;
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < samples; ++i) {
      contents[k].Samples.push_back(static_cast<std::uint16_t>(((i + 97 * k) * 2654435761U) >> 16));
    }
    reference::KernelOutput fresh;
    const KernelJob job{shaders[0].Get(), TKernelFamily::Test2, {&contents[k], 1},
                        {1, 1.0f, 0.0f},  layout.OutputWidth,   layout.OutputHeight};
    ASSERT_EQ(RunKernel(*device, job, fresh), "");
    expected.push_back(fresh.Samples);
  }
  ASSERT_NE(expected[0], expected[1]);

  std::vector<ComPtr<IDirect3DTexture9>> staging(2);
  ComPtr<IDirect3DSurface9> frameSurface;
  auto write = [&](int texture, int content) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(staging[texture]->LockRect(0, &locked, nullptr, 0), D3D_OK);
    std::memcpy(locked.pBits, contents[content].Samples.data(), samples * sizeof(std::uint16_t));
    staging[texture]->UnlockRect(0);
  };
  auto upload = [&](int texture) {
    ComPtr<IDirect3DSurface9> surface;
    staging[texture]->GetSurfaceLevel(0, surface.ReleaseAndGetAddressOf());
    ASSERT_EQ(device->UpdateSurface(surface.Get(), nullptr, frameSurface.Get(), nullptr), D3D_OK);
  };
  struct Case {
    const char* What;
    std::function<void()> Calls;
    int Expected;  // the content the draw reads
  };
  const Case cases[] = {
      {"the frame uploaded again after a draw, as every timed pass does",
       [&] {
         write(0, 0);
         upload(0);
         ASSERT_EQ(Draw(), D3D_OK);
         write(0, 1);
         upload(0);
         ASSERT_EQ(Draw(), D3D_OK);
       },
       1},
      {"the staging texture rewritten between the upload and the draw",
       [&] {
         write(0, 0);
         upload(0);
         write(0, 1);
         ASSERT_EQ(Draw(), D3D_OK);
       },
       0},
      {"the staging texture released between the upload and the draw",
       [&] {
         write(0, 2);
         upload(0);
         staging[0].Reset();
         ASSERT_EQ(Draw(), D3D_OK);
       },
       2},
      {"two uploads into the frame before the draw",
       [&] {
         write(0, 0);
         upload(0);
         write(1, 1);
         upload(1);
         ASSERT_EQ(Draw(), D3D_OK);
       },
       1},
      {"an upload into the frame between a draw of it and the draw's read-back",
       [&] {
         write(0, 0);
         upload(0);
         ASSERT_EQ(Draw(), D3D_OK);
         ASSERT_EQ(Draw(), D3D_OK);  // of the frame, the upload's copy having landed
         write(1, 1);
         upload(1);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    for (ComPtr<IDirect3DTexture9>& texture : staging) {
      ASSERT_EQ(device->CreateTexture(layout.InputWidth, layout.InputHeight, 1, 0, D3DFMT_L16,
                                      D3DPOOL_SYSTEMMEM, texture.ReleaseAndGetAddressOf()),
                D3D_OK);
    }
    frames[0]->GetSurfaceLevel(0, frameSurface.ReleaseAndGetAddressOf());
    ComPtr<IDirect3DTexture9> readback;
    ASSERT_EQ(
        device->CreateTexture(layout.OutputWidth, layout.OutputHeight, 1, 0, D3DFMT_A16B16G16R16,
                              D3DPOOL_SYSTEMMEM, readback.ReleaseAndGetAddressOf()),
        D3D_OK);
    ComPtr<IDirect3DSurface9> readbackSurface;
    readback->GetSurfaceLevel(0, readbackSurface.ReleaseAndGetAddressOf());

    c.Calls();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(device->GetRenderTargetData(targetSurface.Get(), readbackSurface.Get()), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(readback->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* first = static_cast<const std::uint16_t*>(locked.pBits);
    const std::vector<std::uint16_t> output(first,
                                            first + 4 * layout.OutputWidth * layout.OutputHeight);
    readback->UnlockRect(0);
    EXPECT_EQ(output, expected[c.Expected]);
  }
}

// Objects keep what they were made from: the device its Direct3D object, a texture or a
// kernel its device; the last release of each lets go.
TEST(CpuDeviceLifetime, ObjectsHoldWhatTheyWereMadeFrom) {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  IDirect3DDevice9* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(CpuDeviceAdapter(*d3d), D3DDEVTYPE_HAL, nullptr,
                              D3DCREATE_MULTITHREADED, nullptr, &device),
            D3D_OK);
  EXPECT_EQ(d3d->Release(), 1u);  // the device's
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_L16, D3DPOOL_SYSTEMMEM, &texture), D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
  EXPECT_EQ(texture->Release(), 1u);  // the surface's
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(locked.Pitch, 8);
  EXPECT_EQ(static_cast<std::uint16_t*>(locked.pBits)[15], 0) << "zero-filled";
  EXPECT_EQ(device->Release(), 1u);  // the texture's
  EXPECT_EQ(surface->Release(), 0u);
}

// After a run's setup its frame passes allocate nothing: frames are resolved into lines
// kept from pass to pass, and each thread's results have their place.
TEST(CpuDeviceFramePass, AllocatesNothing) {
  TRecordedMessages messages;
  const auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  ASSERT_TRUE(d3d);
  TBenchmark benchmark(messages, d3d, CpuDeviceAdapter(*d3d), {});
  ASSERT_TRUE(benchmark.HasDevice());
  struct Run {
    int Row, Radius, Temporal;
  };
  for (const Run& run : {Run{0, 1, 0}, Run{1, 3, 2}, Run{2, 4, 1}, Run{3, 2, 2}, Run{3, 1, 1}}) {
    const TFramePass pass = benchmark.KernelPass()
                                .SetupRun({TestInfos[run.Row], 24, 10, run.Radius, run.Temporal})
                                .Pass;
    ASSERT_TRUE(pass);
    const long before = Allocations;
    for (int32_t frameNo = 0; frameNo < 8; ++frameNo) {
      ASSERT_FALSE(pass(frameNo).Failed());
    }
    EXPECT_EQ(Allocations - before, 0) << benchmark.KernelPass().KernelResourceName();
  }
}

}  // namespace
