// SPDX-License-Identifier: Apache-2.0
#include "limits_probe.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include "d3d9/texel_formats.h"
#include "device_state.h"
#include "kernels/peak_kernel.h"
#include "run_geometry.h"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// Spent on each figure, at least one round's worth; a device whose clock gives no time for
// the work is given up on after kGiveUpTime.
constexpr Seconds kPeakTime{0.1};
constexpr Seconds kTransferTime{0.02};
constexpr Seconds kGiveUpTime{2.0};
// A round no shorter than this on the device's clock, so that its timestamps' resolution
// and a submission's fixed cost stay small beside it.
constexpr double kShortestRoundSeconds = 20e-3;
// The peak program's target: enough invocations to fill a large GPU.
constexpr int kPeakSide = 512;

double PhaseSeconds(IDirect3DDevice9& device, std::uint64_t D3DPHASETIMES::*phase) {
  D3DPHASETIMES times{};
  device.GetPhaseTimes(&times);
  return 1e-9 * static_cast<double>(times.*phase);
}

// Runs rounds of `round(work)` for about `time`, doubling `work` up to `mostWork` until a
// round takes kShortestRoundSeconds of the phase; the best of units(work) per second. None if a
// call fails or no round was timed.
std::optional<double> BestRate(IDirect3DDevice9& device, std::uint64_t D3DPHASETIMES::*phase,
                               Seconds time, int mostWork, const std::function<double(int)>& units,
                               const std::function<TCallResult(int)>& round) {
  int work = 1;
  double best = 0.0;
  const Clock::time_point start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(time);
  const auto giveUp = start + std::chrono::duration_cast<Clock::duration>(kGiveUpTime);
  device.TimeSubmissions(true);
  PhaseSeconds(device, phase);
  while (Clock::now() < end || (best == 0.0 && Clock::now() < giveUp)) {
    if (round(work).Failed()) {
      device.TimeSubmissions(false);
      return std::nullopt;
    }
    const double seconds = PhaseSeconds(device, phase);
    if (seconds < kShortestRoundSeconds && work < mostWork) {
      work *= 2;
      continue;
    }
    if (seconds <= 0.0) {
      break;  // the device's clock gives the work no time: it does none (a mock driver)
    }
    best = std::max(best, units(work) / seconds);
  }
  device.TimeSubmissions(false);
  if (best == 0.0) {
    return std::nullopt;
  }
  return best;
}

std::optional<double> PixelProgramPeak(TD3D9& d3d9) {
  IDirect3DDevice9& device = *d3d9.Device();
  TD3DTexture target(d3d9, D3DFMT_L16, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
  ComPtr<IDirect3DPixelShader9> program;
  ComPtr<IDirect3DVertexBuffer9> quad;
  TCallResult result = CheckCall(target.SetSize(kPeakSide, kPeakSide), "CreateTexture");
  if (!result.Failed()) {
    result = CheckCall(device.CreatePixelShader({"peak", PeakKernelWords(), nullptr},
                                                program.ReleaseAndGetAddressOf()),
                       "CreatePixelShader");
  }
  if (!result.Failed()) {
    result = CheckCall(CreateQuad(device, kPeakSide, kPeakSide, quad), "CreateVertexBuffer");
  }
  if (!result.Failed()) {
    result = CheckCall(device.SetRenderTarget(0, target.Surface()), "SetRenderTarget");
  }
  if (!result.Failed()) {
    result =
        CheckCall(device.SetStreamSource(0, quad.Get(), 0, kQuadVertexStride), "SetStreamSource");
  }
  if (!result.Failed()) {
    result = CheckCall(device.SetPixelShader(program.Get()), "SetPixelShader");
  }
  // c1.y: the step between candidates' differences; c2.x: H2, with which a difference of
  // a few steps weighs near 1, as the sweep's frames do.
  float registers[4][4] = {};
  registers[1][1] = 1.0f / 65536.0f;
  registers[2][0] = 1.0f / 24204406.0f;
  if (!result.Failed()) {
    result = CheckCall(device.SetPixelShaderConstantF(0, &registers[0][0], 4),
                       "SetPixelShaderConstantF");
  }
  const auto setCandidates = [&](int candidates) {
    const int counts[4] = {candidates, 0, 0, 0};
    return CheckCall(device.SetPixelShaderConstantI(0, counts, 1), "SetPixelShaderConstantI");
  };
  // A driver may build the pipeline at its first draw: that is paid here, untimed.
  if (!result.Failed()) {
    result = setCandidates(1);
  }
  if (!result.Failed()) {
    result = CheckCall(device.PrepareDraw(D3DPT_TRIANGLESTRIP, 0, 2), "PrepareDraw");
  }
  if (result.Failed()) {
    return std::nullopt;
  }
  const double invocations = static_cast<double>(kPeakSide) * kPeakSide;
  // A round's draw stays far below any driver's watchdog: candidates stop doubling once it
  // takes kShortestRoundSeconds.
  return BestRate(
      device, &D3DPHASETIMES::DrawNanoseconds, kPeakTime, 1 << 20,
      [&](int candidates) { return invocations * kPeakKernelCandidates * candidates; },
      [&](int candidates) {
        TCallResult call = setCandidates(candidates);
        if (!call.Failed()) {
          call = CheckCall(device.BeginScene(), "BeginScene");
        }
        if (!call.Failed()) {
          call = CheckCall(device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), "DrawPrimitive");
        }
        if (!call.Failed()) {
          call = CheckCall(device.EndScene(), "EndScene");
        }
        if (!call.Failed()) {
          call = CheckCall(device.Flush(), "Flush");
        }
        return call;
      });
}

std::optional<double> ArithmeticPeak(TD3D9& d3d9) {
  double own = 0.0;
  const HRESULT result = d3d9.Device()->MeasureArithmeticPeak(kPeakTime.count(), &own);
  if (SUCCEEDED(result)) {
    return own;
  }
  if (result != D3DERR_NOTAVAILABLE) {
    return std::nullopt;
  }
  return PixelProgramPeak(d3d9);
}

int64_t TextureBytes(D3DFORMAT format, TTextureSize size) {
  return static_cast<int64_t>(BytesPerTexel(format)) * size.Width * size.Height;
}

// The device's own figure where its copies run inside its draws; else the fastest of many
// single copies, each a submission of its own as a frame pass's are: a copy of a small frame
// takes too little time for a round of them to bound the fastest one a run may see.
std::optional<double> CopyRate(IDirect3DDevice9& device, const TD3DTexture& from,
                               const TD3DTexture& to, std::uint64_t D3DPHASETIMES::*phase,
                               int64_t bytes, const std::function<TCallResult()>& copy) {
  double own = 0.0;
  const HRESULT result =
      device.MeasureCopyBandwidth(from.Surface(), to.Surface(), kTransferTime.count(), &own);
  if (SUCCEEDED(result)) {
    return own;
  }
  if (result != D3DERR_NOTAVAILABLE) {
    return std::nullopt;
  }
  return BestRate(
      device, phase, kTransferTime, 1, [&](int) { return static_cast<double>(bytes); },
      [&](int) { return copy(); });
}

std::optional<TTransferLimits> TransferLimits(TD3D9& d3d9, int32_t testPos, const TTestInfo& test,
                                              int32_t frameWidth, int32_t frameHeight) {
  IDirect3DDevice9& device = *d3d9.Device();
  const TTextureSize input = InputSize(test, frameWidth, frameHeight);
  const TTextureSize output = OutputSize(test, frameWidth, frameHeight);
  TD3DTexture staging(d3d9, test.InputFormat, 0, D3DPOOL_SYSTEMMEM);
  TD3DTexture frame(d3d9, test.InputFormat, 0, D3DPOOL_DEFAULT);
  TD3DTexture target(d3d9, test.OutputFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
  TD3DTexture readBack(d3d9, test.OutputFormat, 0, D3DPOOL_SYSTEMMEM);
  for (TD3DTexture* texture : {&staging, &frame}) {
    if (FAILED(texture->SetSize(input.Width, input.Height))) {
      return std::nullopt;
    }
  }
  for (TD3DTexture* texture : {&target, &readBack}) {
    if (FAILED(texture->SetSize(output.Width, output.Height))) {
      return std::nullopt;
    }
  }
  TTransferLimits limits;
  limits.TestPos = testPos;
  limits.UploadBytes = TextureBytes(test.InputFormat, input);
  limits.ReadBackBytes = TextureBytes(test.OutputFormat, output);
  const std::optional<double> upload =
      CopyRate(device, staging, frame, &D3DPHASETIMES::UploadNanoseconds, limits.UploadBytes, [&] {
        TCallResult call =
            CheckCall(device.UpdateSurface(staging.Surface(), nullptr, frame.Surface(), nullptr),
                      "UpdateSurface");
        return call.Failed() ? call : CheckCall(device.Flush(), "Flush");
      });
  const std::optional<double> readBackRate = CopyRate(
      device, target, readBack, &D3DPHASETIMES::ReadBackNanoseconds, limits.ReadBackBytes, [&] {
        return CheckCall(device.GetRenderTargetData(target.Surface(), readBack.Surface()),
                         "GetRenderTargetData");
      });
  if (!upload || !readBackRate) {
    return std::nullopt;
  }
  limits.UploadBytesPerSecond = *upload;
  limits.ReadBackBytesPerSecond = *readBackRate;
  return limits;
}

}  // namespace

std::optional<TAdapterLimits> MeasureAdapterLimits(TD3D9& d3d9, const TSweepPlan& plan,
                                                   int32_t frameWidth, int32_t frameHeight) {
  IDirect3DDevice9* device = d3d9.Device();
  if (!device) {
    return std::nullopt;
  }
  D3DPHASETIMES clock{};
  device->GetPhaseTimes(&clock);
  if (!clock.Timed) {
    return std::nullopt;
  }
  const Clock::time_point start = Clock::now();
  TAdapterLimits limits;
  const std::optional<double> peak = ArithmeticPeak(d3d9);
  if (!peak) {
    return std::nullopt;
  }
  limits.CandidatesPerSecond = *peak;
  for (int32_t testPos = 0; testPos < plan.TestCount(); ++testPos) {
    std::optional<TTransferLimits> transfer =
        TransferLimits(d3d9, testPos, plan.Test(testPos), frameWidth, frameHeight);
    if (!transfer) {
      return std::nullopt;
    }
    limits.Transfers.push_back(*transfer);
  }
  limits.MeasuringSeconds = Seconds(Clock::now() - start).count();
  return limits;
}
