// SPDX-License-Identifier: Apache-2.0
#include "kernel_pass.h"

#include <cstring>

#include "adapter_facts_builder.h"
#include "catalogue/kernel_names.h"
#include "d3d9/adapter_choice.h"
#include "d3d9/texel_formats.h"
#include "device_state.h"
#include "draw_bands.h"
#include "frame_size.h"
#include "kernels/shipped_kernels.h"
#include "limits_probe.h"
#include "output_check.h"
#include "seeded_frames.h"

namespace {

std::string SizeText(TTextureSize size) {
  return FrameSizeText(size.Width, size.Height);
}

}  // namespace

// The UUID is read now, while the index is known to mean this adapter; ReplaceDevice later
// searches by it. It stays empty when there is no Direct3D object or the query fails.
TKernelPass::TKernelPass(TD3D9& d3d9, UINT adapter) : FD3D9(d3d9), FAdapter(adapter) {
  D3DADAPTER_IDENTIFIER9 identifier{};
  if (FD3D9.D3D() && SUCCEEDED(FD3D9.D3D()->GetAdapterIdentifier(FAdapter, 0, &identifier))) {
    FAdapterUuid = FormatUuid(identifier.DeviceIdentifier);
  }
}

TKernelPass::~TKernelPass() {
  DestroyRunObjects();
}

void TKernelPass::CreateDevice() {
  // No window is needed offscreen.
  FD3D9.Init(nullptr, FAdapter);
  IDirect3DDevice9* device = FD3D9.Device();
  // Init has already shown the cause, so a second message here would only repeat it.
  if (!device) {
    return;
  }
  if (const TCallResult result = SetFixedDeviceState(*device); result.Failed()) {
    FD3D9.Messages().Show("D3DError", FailureMessage(result, "the device's fixed state"));
    // A device without its fixed state is given up again, so that a non-null Device means that
    // both steps succeeded.
    FD3D9.ReleaseDevice();
  }
}

// The run's objects go before the device because ReleaseDevice only reaches the registered
// default-pool textures; the system-memory textures, the shader and the vertex buffers are held
// here. The Direct3D object itself is kept and must exist. After success, the caller has to set up
// its run again, since nothing of the old one is left.
bool TKernelPass::ReplaceDevice() {
  DestroyRunObjects();
  FD3D9.ReleaseDevice();
  const AdapterChoice choice = ChooseAdapter(GetAdapterIdentifiers(*FD3D9.D3D()), FAdapterUuid);
  if (!choice.Adapter) {
    FD3D9.Messages().Show("D3DError",
                          "The device was lost and its adapter is gone: " + choice.Error + ".");
    return false;
  }
  // The new index is stored before CreateDevice, which makes the device on FAdapter; Adapter and
  // SlowdownPercent follow it too.
  FAdapter = *choice.Adapter;
  CreateDevice();
  return FD3D9.Device() != nullptr;
}

TLimitsMeasuring TKernelPass::MeasureLimits(const TSweepPlan& plan, int32_t frameWidth,
                                            int32_t frameHeight) {
  IDirect3DDevice9* device = FD3D9.Device();
  return device ? MeasureAdapterLimits(*device, plan, frameWidth, frameHeight) : TLimitsMeasuring{};
}

TAdapterFacts TKernelPass::Adapter() {
  D3DADAPTER_IDENTIFIER9 identifier{};
  FD3D9.D3D()->GetAdapterIdentifier(FAdapter, 0, &identifier);
  return AdapterFactsOf(FAdapter, identifier);
}

// The identifier is queried at every call rather than kept from the constructor, so the value is
// the one the adapter reports at that moment.
std::optional<double> TKernelPass::SlowdownPercent() {
  D3DADAPTER_IDENTIFIER9 identifier{};
  FD3D9.D3D()->GetAdapterIdentifier(FAdapter, 0, &identifier);
  return identifier.SlowdownPercent;
}

// Needs a device, unlike MeasureLimits, which answers with an empty result when there is none. A
// failed query gives 0 x 0.
TTextureSize TKernelPass::MaxTextureSize() {
  D3DCAPS9 caps{};
  if (FAILED(FD3D9.Device()->GetDeviceCaps(&caps))) {
    return {0, 0};
  }
  return {static_cast<int32_t>(caps.MaxTextureWidth), static_cast<int32_t>(caps.MaxTextureHeight)};
}

// Runs at the start of each SetupRun, before a device is replaced and on destruction. Resetting an
// empty pointer does nothing, so it may follow a setup that stopped halfway. A frame pass returned
// earlier uses these members through `this` and must not be called afterwards.
void TKernelPass::DestroyRunObjects() {
  for (auto& texture : FStaging) {
    texture.reset();
  }
  FTarget.reset();
  FReadback.reset();
  for (auto& texture : FFrameTextures) {
    texture.reset();
  }
  FPixelShader.Reset();
  FVertexBuffer.Reset();
  FCheckQuads.Reset();
}

// One texture at a time, so that the first one the device refuses ends the run with one
// message.
TRunResult TKernelPass::CreateTextures(const TTestInfo& test, TTextureSize input,
                                       TTextureSize output) {
  // `number` tells textures of one role apart in the name, "frame texture 3 of PS2T1".
  const auto make = [&](std::unique_ptr<TD3DTexture>& texture, D3DFORMAT format, DWORD usage,
                        D3DPOOL pool, TTextureSize size, const char* role,
                        const std::string& number = {}) -> TRunResult {
    texture = std::make_unique<TD3DTexture>(FD3D9, format, usage, pool);
    // The name is set before the size, so SetSize attaches it as soon as the texture exists.
    // FKernelName must therefore be set before CreateTextures is called.
    texture->SetDebugName(role + number + " of " + FKernelName);
    const HRESULT result = texture->SetSize(size.Width, size.Height);
    if (FAILED(result)) {
      return FailedRun(CheckCall(result, "CreateTexture"),
                       std::string("the ") + role + ", " + SizeText(size));
    }
    return {};
  };
  // NotRun stands for "no failure so far" in all the steps below: once one texture fails, the rest
  // are skipped and that first failure is returned.
  TRunResult failure;
  // There is one staging frame per distinct content, 2t + 1 in all, while the loop after this one
  // fills every slot of the frame cache whatever the temporal radius is.
  for (int k = 0; k < FFrameCache.Count(); ++k) {
    if (failure.Status == TRunStatus::NotRun) {
      failure = make(FStaging[k], test.InputFormat, 0, D3DPOOL_SYSTEMMEM, input, "staging frame",
                     " " + std::to_string(k));
    }
  }
  for (std::size_t k = 0; k < FFrameTextures.size(); ++k) {
    if (failure.Status == TRunStatus::NotRun) {
      failure = make(FFrameTextures[k], test.InputFormat, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, input,
                     "frame texture", " " + std::to_string(k));
    }
  }
  if (failure.Status == TRunStatus::NotRun) {
    failure = make(FTarget, test.OutputFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, output,
                   "render target");
  }
  // The read-back texture has the target's format and size and lies in system memory, as
  // GetRenderTargetData requires of its destination.
  if (failure.Status == TRunStatus::NotRun) {
    failure = make(FReadback, test.OutputFormat, 0, D3DPOOL_SYSTEMMEM, output, "read-back texture");
  }
  return failure;
}

// The steps build on each other: the cache size and kernel name serve the textures, while the
// textures, quads, shader and constants serve the first draw. Any failure returns an empty frame
// pass with the result that explains it; objects made so far stay until the next
// DestroyRunObjects.
TRunSetup TKernelPass::SetupRun(const TRunParams& params) {
  const TTestInfo& test = params.Test;
  DestroyRunObjects();
  const TTextureSize input = InputSize(test, params.FrameWidth, params.FrameHeight);
  const TTextureSize output = OutputSize(test, params.FrameWidth, params.FrameHeight);
  FTemporal = params.Temporal;
  // A frame is filtered with t neighbours on each side, so a temporal radius of 2 needs 5 frames
  // and a radius of 0 just one.
  FFrameCache.Reset(2 * params.Temporal + 1);
  FKernelName = KernelName(test, params.Radius, params.Temporal);
  if (TRunResult failure = CreateTextures(test, input, output);
      failure.Status != TRunStatus::NotRun) {
    return {{}, std::move(failure)};
  }
  IDirect3DDevice9* device = FD3D9.Device();
  FCheckRegion = CheckRegion(output);
  // The band count of the previous run must not carry over: PlanBands leaves it untouched on a
  // device that cannot time submissions. Until then one quad covers the whole target.
  FBands = 1;
  HRESULT quads = CreateQuads(*device, BandRects(output, FBands), FVertexBuffer);
  if (SUCCEEDED(quads)) {
    quads = CreateQuads(*device, FCheckRegion, FCheckQuads);
  }
  if (FAILED(quads)) {
    return {{}, FailedRun(CheckCall(quads, "CreateVertexBuffer"), "the quad")};
  }
  if (TRunResult failure = CreateKernel(); failure.Status != TRunStatus::NotRun) {
    return {{}, std::move(failure)};
  }
  FillConstants(FConsts, test.Mode, input, params.Radius, kHostH2, kHostOffset);

  std::vector<reference::Frame> contents;
  contents.reserve(FFrameCache.Count());
  for (int32_t k = 0; k < FFrameCache.Count(); ++k) {
    contents.push_back(SeededFrame(input, SamplesPerTexel(test.InputFormat), k));
  }
  const TRegisterCounts registers = ModeRegisters(test.Mode);
  // PrepareFirstDraw must come before PlanBands, which relies on its bound textures and would
  // otherwise time the one-time cost of the first draw as part of the band.
  TCallResult prepared = FillStaging(contents);
  if (!prepared.Failed()) {
    prepared = PrepareFirstDraw(registers);
  }
  if (!prepared.Failed()) {
    prepared = PlanBands(registers, output);
  }
  if (prepared.Failed()) {
    return {{}, FailedRun(prepared, "setting up " + FKernelName)};
  }

  std::optional<TVerification> verification;
  if (params.Verify) {
    reference::KernelOutput stored;
    if (TCallResult check = RenderCheckPass(registers, stored); check.Failed()) {
      return {{}, FailedRun(check, "checking the output of " + FKernelName)};
    }
    // The frames are handed over by move, as the staging textures already hold their own copy;
    // `contents` must not be used below this point. Only the check region is compared, because
    // nothing else of the target was drawn.
    verification = VerifyOutput(test.Family, PassFrames(std::move(contents), 0), params.Radius,
                                stored, FCheckRegion);
    // A kernel with wrong output gets no frame pass, so it cannot be timed.
    if (!OutputCorrect(*verification)) {
      return {{}, WrongOutputRun(FKernelName, params.Radius, params.Temporal, *verification)};
    }
  }

  // The pass captures `this`, so it is valid only while this object lives and until the next
  // SetupRun or ReplaceDevice.
  TFramePass pass = [this](int32_t FrameNo) { return FramePass1(FrameNo); };
  if (test.Mode == 0) {
    pass = [this](int32_t FrameNo) { return FramePass0(FrameNo); };
  }
  return {std::move(pass), {}, verification, FBands, PhaseClock()};
}

TPhaseClock TKernelPass::PhaseClock() {
  D3DPHASETIMES times{};
  FD3D9.Device()->GetPhaseTimes(&times);
  // An empty clock tells the caller that this device gives no phase times, rather than handing it
  // zeros.
  if (!times.Timed) {
    return {};
  }
  return {[this](bool on) { FD3D9.Device()->TimeSubmissions(on); },
          [this] {
            D3DPHASETIMES device{};
            FD3D9.Device()->GetPhaseTimes(&device);
            // The device counts in nanoseconds and the result is in seconds: 2500000 ns become
            // 0.0025 s.
            constexpr double kSecondsPerNanosecond = 1e-9;
            TPhaseTimes phases;
            phases.UploadSeconds =
                kSecondsPerNanosecond * static_cast<double>(device.UploadNanoseconds);
            phases.FilterSeconds =
                kSecondsPerNanosecond * static_cast<double>(device.DrawNanoseconds);
            phases.ReadBackSeconds =
                kSecondsPerNanosecond * static_cast<double>(device.ReadBackNanoseconds);
            return phases;
          }};
}

// The driver's one-time cost of the first draw with the kernel is paid here, on the first
// block of the check region: a draw of the whole target can take seconds on a slow device.
TCallResult TKernelPass::PrepareFirstDraw(TRegisterCounts registers) {
  IDirect3DDevice9* device = FD3D9.Device();
  TCallResult result = SetDrawState(registers, FCheckQuads.Get());
  // Slot textures are bound straight to the stages of the same number, with no upload: this draw
  // is for its one-time cost and its output is not read. Stages 0 to 2t are the ones DrawFrames
  // binds later.
  for (int stage = 0; stage <= 2 * FTemporal && !result.Failed(); ++stage) {
    result = CheckCall(device->SetTexture(stage, FFrameTextures[stage]->Texture()), "SetTexture");
  }
  if (!result.Failed()) {
    // Two triangles from vertex 0 make up one quad, the first rectangle of the check region.
    result = CheckCall(device->PrepareDraw(D3DPT_TRIANGLESTRIP, 0, 2), "PrepareDraw");
  }
  return result;
}

TCallResult TKernelPass::PlanBands(TRegisterCounts registers, TTextureSize output) {
  IDirect3DDevice9* device = FD3D9.Device();
  // This first query only asks whether the device can time submissions. If not, the single quad
  // made by SetupRun stays in use.
  D3DSUBMISSIONTIMES times{};
  device->GetSubmissionTimes(&times);
  if (!times.Timed) {
    return {};
  }
  const int32_t probeRows = ProbeRows(output.Height);
  // The probe is a strip at the top of the target, as wide as the target, so its time per row is
  // that of a real band's rows.
  const reference::Rect probe{0, 0, output.Width, probeRows};
  ComPtr<IDirect3DVertexBuffer9> probeQuad;
  TCallResult result =
      CheckCall(CreateQuads(*device, {&probe, 1}, probeQuad), "CreateVertexBuffer");
  if (!result.Failed()) {
    result = SetDrawState(registers, probeQuad.Get());
  }
  // The frame textures stay bound from the first draw.
  if (!result.Failed()) {
    // Timing is on for the probe draw alone and is switched off before its result is looked at, so
    // a failed draw does not leave it on.
    device->TimeSubmissions(true);
    result = CheckCall(device->PrepareDraw(D3DPT_TRIANGLESTRIP, 0, 2), "PrepareDraw");
    device->TimeSubmissions(false);
  }
  if (result.Failed()) {
    return result;
  }
  device->GetSubmissionTimes(&times);
  FBands = BandCount(output.Height, probeRows, times.LastNanoseconds);
  // One band is the quad FVertexBuffer already holds. Otherwise the buffer is rebuilt, since
  // RenderFrame draws FBands quads from it and the two must agree.
  if (FBands == 1) {
    return {};
  }
  return CheckCall(CreateQuads(*device, BandRects(output, FBands), FVertexBuffer),
                   "CreateVertexBuffer");
}

TCallResult TKernelPass::FillStaging(std::span<const reference::Frame> contents) {
  for (size_t k = 0; k < contents.size(); ++k) {
    const reference::Frame& content = contents[k];
    IDirect3DTexture9* staging = FStaging[k]->Texture();
    D3DLOCKED_RECT locked{};
    if (TCallResult lock = CheckCall(staging->LockRect(0, &locked, nullptr, 0), "LockRect");
        lock.Failed()) {
      return lock;
    }
    // Samples are 16 bits wide and packed without gaps in `content`, while the texture's rows lie
    // Pitch bytes apart, which may be more. A row of 1920 texels with 4 channels is 7680 samples
    // or 15360 bytes; copying row by row skips the padding.
    const size_t rowSamples = static_cast<size_t>(content.Width) * content.Channels;
    for (int y = 0; y < content.Height; ++y) {
      std::memcpy(
          static_cast<std::uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch,
          &content.Samples[y * rowSamples], rowSamples * sizeof(std::uint16_t));
    }
    staging->UnlockRect(0);
  }
  return {};
}

TCallResult TKernelPass::RenderCheckPass(TRegisterCounts registers,
                                         reference::KernelOutput& stored) {
  const TCallResult drawn =
      DrawFrames(0, registers, FCheckQuads.Get(), static_cast<UINT>(FCheckRegion.size()));
  // The cache is emptied before the result is looked at, so it happens after a failed draw too.
  // The first timed pass then uploads its frames itself instead of finding them left over from the
  // check.
  FFrameCache.Reset(2 * FTemporal + 1);
  if (drawn.Failed()) {
    return drawn;
  }
  return ReadBack(D3DLOCK_READONLY, &stored);
}

// With no `stored`, the lock and unlock alone make the caller wait for the copied frame. A failed
// lock leaves nothing to unlock, so it returns at once.
TCallResult TKernelPass::ReadBack(DWORD lockFlags, reference::KernelOutput* stored) {
  D3DLOCKED_RECT locked{};
  if (TCallResult lock =
          CheckCall(FReadback->Texture()->LockRect(0, &locked, nullptr, lockFlags), "LockRect");
      lock.Failed()) {
    return lock;
  }
  if (stored) {
    stored->Width = FReadback->Width();
    stored->Height = FReadback->Height();
    // Every output texel is read as four 16-bit samples, 8 bytes, so an output format must have
    // that layout for the check to work. `stored` is packed; the padding of the locked rows is
    // left out.
    const size_t rowSamples = static_cast<size_t>(stored->Width) * 4;
    stored->Samples.resize(rowSamples * stored->Height);
    for (int y = 0; y < stored->Height; ++y) {
      std::memcpy(
          &stored->Samples[y * rowSamples],
          static_cast<const std::uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch,
          rowSamples * sizeof(std::uint16_t));
    }
  }
  return CheckCall(FReadback->Texture()->UnlockRect(0), "UnlockRect");
}

// Both the setup draws and the timed ones go through here, so the first draw prepares the same
// state that the passes use. Textures are left to the callers. The target, shader and constants
// must exist already.
TCallResult TKernelPass::SetDrawState(TRegisterCounts registers, IDirect3DVertexBuffer9* quads) {
  IDirect3DDevice9* device = FD3D9.Device();
  TCallResult result = CheckCall(device->SetRenderTarget(0, FTarget->Surface()), "SetRenderTarget");
  if (!result.Failed()) {
    result = CheckCall(device->SetStreamSource(0, quads, 0, kQuadVertexStride), "SetStreamSource");
  }
  if (!result.Failed()) {
    result = CheckCall(device->SetPixelShader(FPixelShader.Get()), "SetPixelShader");
  }
  if (!result.Failed()) {
    // The count is in registers of four values each, so FConsts must hold at least 4 x
    // registers.Float floats in a row; the integer constants below work the same way.
    result = CheckCall(device->SetPixelShaderConstantF(0, FConsts.F[0].data(), registers.Float),
                       "SetPixelShaderConstantF");
  }
  if (!result.Failed()) {
    result = CheckCall(device->SetPixelShaderConstantI(0, FConsts.I[0].data(), registers.Int),
                       "SetPixelShaderConstantI");
  }
  return result;
}

TRunResult TKernelPass::CreateKernel() {
  const KernelResource* resource = FindResource(FKernelName, kPixelShaderType);
  if (!resource) {
    TRunResult missing = FailedRun(CheckCall(D3DERR_NOTAVAILABLE, "FindResource"));
    // The general text of the failed call is replaced by one about the missing kernel; the rest of
    // the failed result is kept.
    missing.Message = ShippedKernels().MissingMessage(FKernelName, kPixelShaderType);
    return missing;
  }
  const HRESULT result = FD3D9.Device()->CreatePixelShader(
      {resource->Name, resource->Words, resource->Native}, FPixelShader.ReleaseAndGetAddressOf());
  if (FAILED(result)) {
    return FailedRun(CheckCall(result, "CreatePixelShader"), "the kernel " + FKernelName);
  }
  return {};
}

TCallResult TKernelPass::GetFrameTexture(int32_t FrameNo, IDirect3DTexture9*& texture) {
  const auto [slot, upload] =
      FFrameCache.Acquire(FrameNo, /*firstNeeded=*/FrameNo - FTemporal, FrameNo + FTemporal);
  TD3DTexture& frame = *FFrameTextures[slot];
  texture = frame.Texture();
  // A frame that its slot still holds is used as it is; only a new one pays for the lock, tag and
  // copy below.
  if (!upload) {
    return {};
  }
  // Frame numbers run on without limit, and below zero at the start of a run, while there are only
  // 2t + 1 contents; ContentIndex picks the one to reuse.
  TD3DTexture& staging = *FStaging[ContentIndex(FrameNo, FFrameCache.Count())];
  D3DLOCKED_RECT locked{};
  if (TCallResult lock = CheckCall(
          staging.Texture()->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK),
          "LockRect");
      lock.Failed()) {
    return lock;
  }
  TagFrame(locked.pBits, FrameNo);
  staging.Texture()->UnlockRect(0);
  // Null rectangle and point mean the whole surface. UpdateSurface copies from system memory to
  // the default pool, which is why each frame has a staging texture and a slot texture.
  const TCallResult update =
      CheckCall(FD3D9.Device()->UpdateSurface(staging.Surface(), nullptr, frame.Surface(), nullptr),
                "UpdateSurface");
  if (update.Failed()) {
    // The slot does not hold the frame: the next pass must upload it again.
    FFrameCache.Reset(2 * FTemporal + 1);
  }
  return update;
}

// The two passes differ only in how many constant registers they set; SetupRun picks one of them
// by the test's mode.
TCallResult TKernelPass::FramePass0(int32_t FrameNo) {
  return RenderFrame(FrameNo, ModeRegisters(0));
}

TCallResult TKernelPass::FramePass1(int32_t FrameNo) {
  return RenderFrame(FrameNo, ModeRegisters(1));
}

TCallResult TKernelPass::DrawFrames(int32_t FrameNo, TRegisterCounts registers,
                                    IDirect3DVertexBuffer9* quads, UINT quadCount,
                                    bool submitEachQuad) {
  IDirect3DDevice9* device = FD3D9.Device();
  // If the scene cannot begin, there is none to end, so this is the one failure that skips
  // EndScene.
  if (TCallResult begin = CheckCall(device->BeginScene(), "BeginScene"); begin.Failed()) {
    return begin;
  }
  TCallResult result = SetDrawState(registers, quads);
  // Stage t + k holds frame FrameNo + k: 2t + 1 consecutive frames.
  for (int32_t k = -FTemporal; k <= FTemporal && !result.Failed(); ++k) {
    IDirect3DTexture9* texture = nullptr;
    result = GetFrameTexture(FrameNo + k, texture);
    if (!result.Failed()) {
      // For FrameNo 10 and a temporal radius of 2, k runs from -2 to 2 and binds frames 8 to 12 to
      // stages 0 to 4, with the frame being filtered on stage 2.
      result = CheckCall(device->SetTexture(FTemporal + k, texture), "SetTexture");
    }
  }
  for (UINT quad = 0; quad < quadCount && !result.Failed(); ++quad) {
    // Each quad is a strip of 4 vertices, so quad 2 starts at vertex 8.
    result = CheckCall(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 * quad, 2), "DrawPrimitive");
    // The last quad runs with the read-back.
    if (submitEachQuad && quad + 1 < quadCount && !result.Failed()) {
      // With 3 bands, the flush follows quads 0 and 1. Each band then reaches the device as
      // separate work instead of one long submission.
      result = CheckCall(device->Flush(), "Flush");
    }
  }
  // The scene is closed whatever happened inside it.
  const TCallResult end = CheckCall(device->EndScene(), "EndScene");
  // An error from inside the scene comes before one from EndScene, since it happened first. Either
  // way the copy is skipped, so the read-back texture is not filled from an incomplete target.
  if (result.Failed() || end.Failed()) {
    return result.Failed() ? result : end;
  }
  return CheckCall(device->GetRenderTargetData(FTarget->Surface(), FReadback->Surface()),
                   "GetRenderTargetData");
}

TCallResult TKernelPass::RenderFrame(int32_t FrameNo, TRegisterCounts registers) {
  // Bands are submitted one by one only when PlanBands made more than one; a single quad needs no
  // flush and goes along with the read-back.
  if (TCallResult drawn = DrawFrames(FrameNo, registers, FVertexBuffer.Get(),
                                     static_cast<UINT>(FBands), FBands > 1);
      drawn.Failed()) {
    return drawn;
  }
  // The lock waits for the copy to land in host memory, as a reader of the frame would.
  return ReadBack(D3DLOCK_DISCARD, nullptr);
}
