// SPDX-License-Identifier: Apache-2.0
#include "app/kernel_tool/kernel_run.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "d3d9/com_ptr.h"
#include "d3d9/texel_formats.h"
#include "host/device_state.h"
#include "host/run_geometry.h"

namespace {

// A locked surface's rows are `Pitch` bytes apart; our samples are packed.
std::uint8_t* SurfaceRow(const D3DLOCKED_RECT& locked, int y) {
  // Widened before the multiplication, so the byte offset of a far row is not limited to int.
  return static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
}

}  // namespace

// Measures how far `offset` + 0.25 lies from the nearest whole number. Offset 0 gives 0.25, clear
// of an edge; 0.75 gives 1.0, on an edge; 0.8 gives 1.05, only 0.05 away and so within 1/16. A
// distance of exactly 1/16 does not count.
bool SamplesAtTexelEdges(float offset) {
  constexpr float kLeastSubTexelStep = 1.0f / 16.0f;
  const float across = offset + 0.25f;
  return std::abs(across - std::round(across)) < kLeastSubTexelStep;
}

std::string Failure(const char* call, HRESULT result) {
  char text[128];
  std::snprintf(text, sizeof text, "%s failed with 0x%08X", call, static_cast<unsigned>(result));
  return text;
}

// Uploads the frames, draws one quad with the kernel into a render target, and copies the target
// back into `output`. The steps build on each other, and the first call found to fail ends the run
// with its name and code.
std::string RunKernel(IDirect3DDevice9& device, const KernelJob& job,
                      reference::KernelOutput& output) {
  // The first frame sets the size and format of every texture, so the job needs at least one frame
  // and all frames must be alike.
  const reference::Frame& first = job.Frames.front();
  const D3DFORMAT inputFormat = FormatWithSamples(first.Channels);
  const std::size_t inputRowBytes = std::size_t(first.Width) * BytesPerTexel(inputFormat);
  HRESULT hr = D3D_OK;

  // Each frame goes up through a system-memory texture, as the host uploads frames.
  std::vector<ComPtr<IDirect3DTexture9>> frameTextures;
  for (const reference::Frame& frame : job.Frames) {
    ComPtr<IDirect3DTexture9> staging;
    ComPtr<IDirect3DTexture9> texture;
    // The system-memory copy can be locked and written by the CPU; the default-pool texture is the
    // one the shader samples.
    if (FAILED(hr = D3DXCreateTexture(&device, first.Width, first.Height, 1, 0, inputFormat,
                                      D3DPOOL_SYSTEMMEM, staging.ReleaseAndGetAddressOf()))) {
      return Failure("D3DXCreateTexture (upload)", hr);
    }
    if (FAILED(hr = D3DXCreateTexture(&device, first.Width, first.Height, 1, D3DUSAGE_DYNAMIC,
                                      inputFormat, D3DPOOL_DEFAULT,
                                      texture.ReleaseAndGetAddressOf()))) {
      return Failure("D3DXCreateTexture (frame)", hr);
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(hr = staging->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD))) {
      return Failure("LockRect (upload)", hr);
    }
    for (int y = 0; y < frame.Height; ++y) {
      // Samples are 16 bits, so half the row's bytes is its length in samples. Rows are copied one
      // by one because the surface's pitch may be larger than a packed row.
      std::memcpy(SurfaceRow(locked, y), &frame.Samples[inputRowBytes / 2 * y], inputRowBytes);
    }
    staging->UnlockRect(0);
    ComPtr<IDirect3DSurface9> from;
    ComPtr<IDirect3DSurface9> to;
    staging->GetSurfaceLevel(0, from.ReleaseAndGetAddressOf());
    texture->GetSurfaceLevel(0, to.ReleaseAndGetAddressOf());
    // UpdateSurface copies from system memory to the default pool, which is why the two textures
    // have the same size and format.
    if (FAILED(hr = device.UpdateSurface(from.Get(), nullptr, to.Get(), nullptr))) {
      return Failure("UpdateSurface", hr);
    }
    // The position in this vector becomes the sampler stage below, so the job's frame order is
    // kept.
    frameTextures.push_back(texture);
  }

  // A render target in the default pool cannot be read directly here, so its content goes through
  // a system-memory texture of the same size and format.
  ComPtr<IDirect3DTexture9> target;
  ComPtr<IDirect3DTexture9> readback;
  if (FAILED(hr = D3DXCreateTexture(&device, job.OutputWidth, job.OutputHeight, 1,
                                    D3DUSAGE_RENDERTARGET, D3DFMT_A16B16G16R16, D3DPOOL_DEFAULT,
                                    target.ReleaseAndGetAddressOf()))) {
    return Failure("D3DXCreateTexture (render target)", hr);
  }
  if (FAILED(hr = D3DXCreateTexture(&device, job.OutputWidth, job.OutputHeight, 1, 0,
                                    D3DFMT_A16B16G16R16, D3DPOOL_SYSTEMMEM,
                                    readback.ReleaseAndGetAddressOf()))) {
    return Failure("D3DXCreateTexture (read-back)", hr);
  }
  ComPtr<IDirect3DSurface9> targetSurface;
  ComPtr<IDirect3DSurface9> readbackSurface;
  target->GetSurfaceLevel(0, targetSurface.ReleaseAndGetAddressOf());
  readback->GetSurfaceLevel(0, readbackSurface.ReleaseAndGetAddressOf());

  ComPtr<IDirect3DVertexBuffer9> vertices;
  // The quad is as large as the output, so the kernel runs over the whole render target.
  if (FAILED(hr = CreateQuad(device, static_cast<float>(job.OutputWidth),
                             static_cast<float>(job.OutputHeight), vertices))) {
    return Failure("CreateQuad", hr);
  }
  // The device state the host sets at start-up.
  if (const TCallResult fixed = SetFixedDeviceState(device); fixed.Failed()) {
    return Failure(fixed.Call, fixed.Code);
  }

  // Families that read delta registers use mode 1, the others mode 0. The mode decides both how
  // the constants are laid out and how many registers are sent.
  const int32_t mode = reference::UsesDeltaRegisters(job.Family) ? 1 : 0;
  TKernelConstants constants;
  // Takes the input frame's size, not the output's.
  FillConstants(constants, mode, {first.Width, first.Height}, job.Parameters.SpaceRadius,
                job.Parameters.H2, job.Parameters.Offset);
  const TRegisterCounts registers = ModeRegisters(mode);
  device.BeginScene();
  device.SetRenderTarget(0, targetSurface.Get());
  device.SetStreamSource(0, vertices.Get(), 0, kQuadVertexStride);
  device.SetPixelShader(job.Shader);
  // Only the registers this mode uses are sent, starting at c0 and i0.
  device.SetPixelShaderConstantF(0, constants.F[0].data(), registers.Float);
  device.SetPixelShaderConstantI(0, constants.I[0].data(), registers.Int);
  for (std::size_t stage = 0; stage < frameTextures.size(); ++stage) {
    device.SetTexture(static_cast<DWORD>(stage), frameTextures[stage].Get());
  }
  // A strip of two triangles makes up the quad.
  if (FAILED(hr = device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2))) {
    return Failure("DrawPrimitive", hr);
  }
  device.EndScene();
  // Copies the finished target into the system-memory surface; the draw has to be submitted before
  // this.
  if (FAILED(hr = device.GetRenderTargetData(targetSurface.Get(), readbackSurface.Get()))) {
    return Failure("GetRenderTargetData", hr);
  }

  output.Width = job.OutputWidth;
  output.Height = job.OutputHeight;
  // Four samples per texel, as the target format has four 16-bit channels. `output` is left as it
  // was by failures before this point.
  output.Samples.assign(std::size_t(job.OutputWidth) * job.OutputHeight * 4, 0);
  D3DLOCKED_RECT locked{};
  if (FAILED(hr = readback->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
    return Failure("LockRect (read-back)", hr);
  }
  const std::size_t outputRowBytes =
      std::size_t(job.OutputWidth) * BytesPerTexel(D3DFMT_A16B16G16R16);
  for (int y = 0; y < job.OutputHeight; ++y) {
    // An output 32 texels wide has rows of 256 bytes, or 128 samples, so row 2 starts at sample
    // 256. The surface's own pitch is handled by SurfaceRow.
    std::memcpy(&output.Samples[outputRowBytes / 2 * y], SurfaceRow(locked, y), outputRowBytes);
  }
  readback->UnlockRect(0);
  // The device holds a reference to each bound texture; unbinding lets them go when frameTextures
  // does.
  for (std::size_t stage = 0; stage < frameTextures.size(); ++stage) {
    device.SetTexture(static_cast<DWORD>(stage), nullptr);
  }
  return {};
}
