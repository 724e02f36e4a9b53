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

// Spent on each figure once its rounds are long enough, at least one round's worth.
constexpr Seconds kPeakTime{0.25};
constexpr Seconds kTransferTime{0.02};
// A draw of the peak program shorter than this on the device's clock is no figure: its
// timestamps' resolution and a submission's fixed cost must stay small beside it.
constexpr double kShortestPeakRoundSeconds = 20e-3;
// A copy is timed alone, as a pass's are: rounds of many would be preempted on a shared
// machine where a pass's copy is not. One shorter than this is mostly the fixed cost of a
// command, which differs between a copy alone and one among a pass's: no figure.
constexpr double kShortestCopySeconds = 5e-6;
// A round's work doubles until the round is long enough, but not once a round takes this
// long on the host's clock.
constexpr Seconds kLongestRound{0.1};
// The peak program's target: enough invocations to fill a large GPU.
constexpr int kPeakSide = 512;

// The calls of the measuring count toward no fault planned for the runs' calls.
class TMeasuringCalls {
 public:
  explicit TMeasuringCalls(IDirect3DDevice9& device) : FDevice(device) { FDevice.BeginMeasuring(); }
  ~TMeasuringCalls() { FDevice.EndMeasuring(); }
  TMeasuringCalls(const TMeasuringCalls&) = delete;
  TMeasuringCalls& operator=(const TMeasuringCalls&) = delete;

 private:
  IDirect3DDevice9& FDevice;
};

// A texture of the measuring's own: it lives no longer than the measuring, so it is not
// one of the wrappers a device replacement must know of.
struct TProbeTexture {
  ComPtr<IDirect3DTexture9> Texture;
  ComPtr<IDirect3DSurface9> Surface;

  TCallResult Make(IDirect3DDevice9& device, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                   TTextureSize size) {
    TCallResult result = CheckCall(
        D3DXCreateTexture(&device, static_cast<UINT>(size.Width), static_cast<UINT>(size.Height), 1,
                          usage, format, pool, Texture.ReleaseAndGetAddressOf()),
        "CreateTexture");
    if (!result.Failed()) {
      result = CheckCall(Texture->GetSurfaceLevel(0, Surface.ReleaseAndGetAddressOf()),
                         "GetSurfaceLevel");
    }
    return result;
  }
};

// A figure measured: the best rate of the rounds long enough to be one, none if none was;
// or the call that failed.
struct TRate {
  TCallResult Call;
  std::optional<double> Best;
};

double PhaseSeconds(IDirect3DDevice9& device, std::uint64_t D3DPHASETIMES::*phase) {
  D3DPHASETIMES times{};
  device.GetPhaseTimes(&times);
  return 1e-9 * static_cast<double>(times.*phase);
}

// Rounds of `round(work)`, `work` doubling from 1 until a round takes `shortest` seconds of
// the phase on the device's clock (or cannot grow), then for `time` more; the best of
// units(work) per second over the rounds that took `shortest` or more.
TRate BestRate(IDirect3DDevice9& device, std::uint64_t D3DPHASETIMES::*phase, Seconds time,
               double shortest, int mostWork, const std::function<double(int)>& units,
               const std::function<TCallResult(int)>& round) {
  TRate rate;
  int work = 1;
  std::optional<Clock::time_point> end;
  device.TimeSubmissions(true);
  PhaseSeconds(device, phase);
  while (!end || Clock::now() < *end) {
    const Clock::time_point start = Clock::now();
    rate.Call = round(work);
    if (rate.Call.Failed()) {
      rate.Best.reset();
      break;
    }
    const double seconds = PhaseSeconds(device, phase);
    if (seconds >= shortest) {
      rate.Best = std::max(rate.Best.value_or(0.0), units(work) / seconds);
    } else if (work < mostWork && Clock::now() - start < kLongestRound) {
      work *= 2;
      continue;
    }
    if (!end) {
      end = Clock::now() + std::chrono::duration_cast<Clock::duration>(time);
    }
  }
  device.TimeSubmissions(false);
  return rate;
}

TRate PixelProgramPeak(IDirect3DDevice9& device) {
  TProbeTexture target;
  ComPtr<IDirect3DPixelShader9> program;
  ComPtr<IDirect3DVertexBuffer9> quad;
  TCallResult result = target.Make(device, D3DFMT_L16, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                   {kPeakSide, kPeakSide});
  if (!result.Failed()) {
    result = CheckCall(device.CreatePixelShader({"peak", PeakKernelWords(), nullptr},
                                                program.ReleaseAndGetAddressOf()),
                       "CreatePixelShader");
  }
  if (!result.Failed()) {
    result = CheckCall(CreateQuad(device, kPeakSide, kPeakSide, quad), "CreateVertexBuffer");
  }
  if (!result.Failed()) {
    result = CheckCall(device.SetRenderTarget(0, target.Surface.Get()), "SetRenderTarget");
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
    return {result, std::nullopt};
  }
  const double invocations = static_cast<double>(kPeakSide) * kPeakSide;
  // A round's draw stays far below any driver's watchdog: candidates stop doubling once it
  // takes kShortestPeakRoundSeconds.
  return BestRate(
      device, &D3DPHASETIMES::DrawNanoseconds, kPeakTime, kShortestPeakRoundSeconds, 1 << 20,
      [&](int candidates) { return invocations * kPeakKernelCandidates * candidates; },
      [&](int candidates) {
        TCallResult call = setCandidates(candidates);
        if (!call.Failed()) {
          call = CheckCall(device.BeginScene(), "BeginScene");
        }
        if (!call.Failed()) {
          call = CheckCall(device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), "DrawPrimitive");
        }
        const TCallResult end = CheckCall(device.EndScene(), "EndScene");
        if (!call.Failed()) {
          call = end;
        }
        if (!call.Failed()) {
          call = CheckCall(device.Flush(), "Flush");
        }
        return call;
      });
}

TRate ArithmeticPeak(IDirect3DDevice9& device) {
  double own = 0.0;
  const HRESULT result = device.MeasureArithmeticPeak(kPeakTime.count(), &own);
  if (result == D3DERR_NOTAVAILABLE) {
    return PixelProgramPeak(device);
  }
  const TCallResult call = CheckCall(result, "MeasureArithmeticPeak");
  return {call, call.Failed() ? std::nullopt : std::optional(own)};
}

int64_t TextureBytes(D3DFORMAT format, TTextureSize size) {
  return static_cast<int64_t>(BytesPerTexel(format)) * size.Width * size.Height;
}

// The device's own figure where its copies run inside its draws; else the best of single
// copies, no figure where they are too short.
TRate CopyRate(IDirect3DDevice9& device, const TProbeTexture& from, const TProbeTexture& to,
               std::uint64_t D3DPHASETIMES::*phase, int64_t bytes,
               const std::function<TCallResult()>& copy) {
  double own = 0.0;
  const HRESULT result = device.MeasureCopyBandwidth(from.Surface.Get(), to.Surface.Get(),
                                                     kTransferTime.count(), &own);
  if (result != D3DERR_NOTAVAILABLE) {
    const TCallResult call = CheckCall(result, "MeasureCopyBandwidth");
    return {call, !call.Failed() && own > 0.0 ? std::optional(own) : std::nullopt};
  }
  return BestRate(
      device, phase, kTransferTime, kShortestCopySeconds, 1,
      [&](int) { return static_cast<double>(bytes); }, [&](int) { return copy(); });
}

TCallResult TransferLimits(IDirect3DDevice9& device, const TTestInfo& test, int32_t frameWidth,
                           int32_t frameHeight, TTransferLimits& limits) {
  const TTextureSize input = InputSize(test, frameWidth, frameHeight);
  const TTextureSize output = OutputSize(test, frameWidth, frameHeight);
  TProbeTexture staging;
  TProbeTexture frame;
  TProbeTexture target;
  TProbeTexture readBack;
  TCallResult result = staging.Make(device, test.InputFormat, 0, D3DPOOL_SYSTEMMEM, input);
  if (!result.Failed()) {
    result = frame.Make(device, test.InputFormat, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, input);
  }
  if (!result.Failed()) {
    result = target.Make(device, test.OutputFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, output);
  }
  if (!result.Failed()) {
    result = readBack.Make(device, test.OutputFormat, 0, D3DPOOL_SYSTEMMEM, output);
  }
  if (result.Failed()) {
    return result;
  }
  limits.UploadBytes = TextureBytes(test.InputFormat, input);
  limits.ReadBackBytes = TextureBytes(test.OutputFormat, output);
  const TRate upload =
      CopyRate(device, staging, frame, &D3DPHASETIMES::UploadNanoseconds, limits.UploadBytes, [&] {
        TCallResult call = CheckCall(
            device.UpdateSurface(staging.Surface.Get(), nullptr, frame.Surface.Get(), nullptr),
            "UpdateSurface");
        return call.Failed() ? call : CheckCall(device.Flush(), "Flush");
      });
  if (upload.Call.Failed()) {
    return upload.Call;
  }
  const TRate readBackRate = CopyRate(
      device, target, readBack, &D3DPHASETIMES::ReadBackNanoseconds, limits.ReadBackBytes, [&] {
        return CheckCall(device.GetRenderTargetData(target.Surface.Get(), readBack.Surface.Get()),
                         "GetRenderTargetData");
      });
  limits.UploadBytesPerSecond = upload.Best;
  limits.ReadBackBytesPerSecond = readBackRate.Best;
  return readBackRate.Call;
}

}  // namespace

TLimitsMeasuring MeasureAdapterLimits(IDirect3DDevice9& device, const TSweepPlan& plan,
                                      int32_t frameWidth, int32_t frameHeight) {
  D3DPHASETIMES clock{};
  device.GetPhaseTimes(&clock);
  if (!clock.Timed) {
    return {};
  }
  const TMeasuringCalls measuring(device);
  const Clock::time_point start = Clock::now();
  TAdapterLimits limits;
  const TRate peak = ArithmeticPeak(device);
  if (peak.Call.Failed()) {
    return {std::nullopt, FailureMessage(peak.Call, "the arithmetic peak")};
  }
  limits.CandidatesPerSecond = peak.Best;
  for (int32_t testPos = 0; testPos < plan.TestCount(); ++testPos) {
    const TTestInfo& test = plan.Test(testPos);
    TTransferLimits transfer;
    transfer.TestPos = testPos;
    if (const TCallResult call = TransferLimits(device, test, frameWidth, frameHeight, transfer);
        call.Failed()) {
      return {std::nullopt, FailureMessage(call, "the bandwidth of " + test.Name + "'s frames")};
    }
    limits.Transfers.push_back(transfer);
  }
  limits.MeasuringSeconds = Seconds(Clock::now() - start).count();
  return {limits, {}};
}
