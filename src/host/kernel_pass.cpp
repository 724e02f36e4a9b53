#include "kernel_pass.h"

#include <cstring>

#include "device_state.h"
#include "kernels/shipped_kernels.h"

namespace {

std::string SizeText(TTextureSize size) {
  return std::to_string(size.Width) + "x" + std::to_string(size.Height);
}

}  // namespace

TKernelPass::TKernelPass(TD3D9& d3d9, UINT adapter) : FD3D9(d3d9), FAdapter(adapter) {}

TKernelPass::~TKernelPass() {
  DestroyRunObjects();
}

std::string TKernelPass::AdapterDescription() {
  D3DADAPTER_IDENTIFIER9 identifier{};
  FD3D9.D3D()->GetAdapterIdentifier(FAdapter, 0, &identifier);
  return identifier.Description;
}

TTextureSize TKernelPass::MaxTextureSize() {
  D3DCAPS9 caps{};
  if (FAILED(FD3D9.Device()->GetDeviceCaps(&caps))) {
    return {0, 0};
  }
  return {static_cast<int32_t>(caps.MaxTextureWidth), static_cast<int32_t>(caps.MaxTextureHeight)};
}

void TKernelPass::DestroyRunObjects() {
  FStaging.reset();
  FTarget.reset();
  FReadback.reset();
  for (auto& texture : FFrameTextures) {
    texture.reset();
  }
  FPixelShader.Reset();
  FVertexBuffer.Reset();
}

// One texture at a time, so that the first one the device refuses ends the run with one
// message.
TRunResult TKernelPass::CreateTextures(const TTestInfo& test, TTextureSize input,
                                       TTextureSize output) {
  const auto make = [&](std::unique_ptr<TD3DTexture>& texture, D3DFORMAT format, DWORD usage,
                        D3DPOOL pool, TTextureSize size, const char* role) -> TRunResult {
    texture = std::make_unique<TD3DTexture>(FD3D9, format, usage, pool);
    const HRESULT result = texture->SetSize(size.Width, size.Height);
    if (FAILED(result)) {
      return FailedRun(CheckCall(result, "CreateTexture"),
                       std::string("the ") + role + ", " + SizeText(size));
    }
    return {};
  };
  TRunResult failure =
      make(FStaging, test.InputFormat, 0, D3DPOOL_SYSTEMMEM, input, "staging frame");
  for (auto& texture : FFrameTextures) {
    if (failure.Status == TRunStatus::NotRun) {
      failure = make(texture, test.InputFormat, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, input,
                     "frame texture");
    }
  }
  if (failure.Status == TRunStatus::NotRun) {
    failure = make(FTarget, test.OutputFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, output,
                   "render target");
  }
  if (failure.Status == TRunStatus::NotRun) {
    failure = make(FReadback, test.OutputFormat, 0, D3DPOOL_SYSTEMMEM, output, "read-back texture");
  }
  return failure;
}

TRunSetup TKernelPass::SetupRun(const TRunParams& params) {
  const TTestInfo& test = params.Test;
  DestroyRunObjects();
  const TTextureSize input = InputSize(test, params.FrameWidth, params.FrameHeight);
  const TTextureSize output = OutputSize(test, params.FrameWidth, params.FrameHeight);
  FTemporal = params.Temporal;
  FFrameCache.Reset(2 * params.Temporal + 1);
  if (TRunResult failure = CreateTextures(test, input, output);
      failure.Status != TRunStatus::NotRun) {
    return {{}, std::move(failure)};
  }
  if (const HRESULT result = CreateQuad(*FD3D9.Device(), static_cast<float>(output.Width),
                                        static_cast<float>(output.Height), FVertexBuffer);
      FAILED(result)) {
    return {{}, FailedRun(CheckCall(result, "CreateVertexBuffer"), "the quad")};
  }
  FKernelName = KernelName(test, params.Radius, params.Temporal);
  if (TRunResult failure = CreateKernel(); failure.Status != TRunStatus::NotRun) {
    return {{}, std::move(failure)};
  }
  FillConstants(FConsts, test.Mode, input, params.Radius, kHostH2, kHostOffset);

  // The driver's one-time cost of the first draw with this kernel is paid here.
  IDirect3DDevice9* device = FD3D9.Device();
  TCallResult prepared = SetDrawState(ModeRegisters(test.Mode));
  for (int stage = 0; stage <= 2 * FTemporal && !prepared.Failed(); ++stage) {
    prepared = CheckCall(device->SetTexture(stage, FFrameTextures[stage]->Texture()), "SetTexture");
  }
  if (!prepared.Failed()) {
    prepared = CheckCall(device->PrepareDraw(D3DPT_TRIANGLESTRIP, 0, 2), "PrepareDraw");
  }
  if (prepared.Failed()) {
    return {{}, FailedRun(prepared, "setting up " + FKernelName)};
  }

  if (test.Mode == 0) {
    return {[this](int32_t FrameNo) { return FramePass0(FrameNo); }, {}};
  }
  return {[this](int32_t FrameNo) { return FramePass1(FrameNo); }, {}};
}

TCallResult TKernelPass::SetDrawState(TRegisterCounts registers) {
  IDirect3DDevice9* device = FD3D9.Device();
  TCallResult result = CheckCall(device->SetRenderTarget(0, FTarget->Surface()), "SetRenderTarget");
  if (!result.Failed()) {
    result = CheckCall(device->SetStreamSource(0, FVertexBuffer.Get(), 0, kQuadVertexStride),
                       "SetStreamSource");
  }
  if (!result.Failed()) {
    result = CheckCall(device->SetPixelShader(FPixelShader.Get()), "SetPixelShader");
  }
  if (!result.Failed()) {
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
    missing.Message = ShippedKernels().MissingMessage(FKernelName, kPixelShaderType);
    return missing;
  }
  const HRESULT result = FD3D9.Device()->CreatePixelShader({resource->Name, resource->Words},
                                                           FPixelShader.ReleaseAndGetAddressOf());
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
  if (!upload) {
    return {};
  }
  D3DLOCKED_RECT locked{};
  if (TCallResult lock = CheckCall(
          FStaging->Texture()->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK),
          "LockRect");
      lock.Failed()) {
    return lock;
  }
  std::memcpy(locked.pBits, &FrameNo, sizeof(FrameNo));  // little-endian, as the frame tag
  FStaging->Texture()->UnlockRect(0);
  const TCallResult update = CheckCall(
      FD3D9.Device()->UpdateSurface(FStaging->Surface(), nullptr, frame.Surface(), nullptr),
      "UpdateSurface");
  if (update.Failed()) {
    // The slot does not hold the frame: the next pass must upload it again.
    FFrameCache.Reset(2 * FTemporal + 1);
  }
  return update;
}

TCallResult TKernelPass::FramePass0(int32_t FrameNo) {
  return RenderFrame(FrameNo, ModeRegisters(0));
}

TCallResult TKernelPass::FramePass1(int32_t FrameNo) {
  return RenderFrame(FrameNo, ModeRegisters(1));
}

TCallResult TKernelPass::RenderFrame(int32_t FrameNo, TRegisterCounts registers) {
  IDirect3DDevice9* device = FD3D9.Device();
  if (TCallResult begin = CheckCall(device->BeginScene(), "BeginScene"); begin.Failed()) {
    return begin;
  }
  TCallResult result = SetDrawState(registers);
  // Stage t + k holds frame FrameNo + k: 2t + 1 consecutive frames.
  for (int32_t k = -FTemporal; k <= FTemporal && !result.Failed(); ++k) {
    IDirect3DTexture9* texture = nullptr;
    result = GetFrameTexture(FrameNo + k, texture);
    if (!result.Failed()) {
      result = CheckCall(device->SetTexture(FTemporal + k, texture), "SetTexture");
    }
  }
  if (!result.Failed()) {
    result = CheckCall(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), "DrawPrimitive");
  }
  // The scene is closed whatever happened inside it.
  const TCallResult end = CheckCall(device->EndScene(), "EndScene");
  if (result.Failed() || end.Failed()) {
    return result.Failed() ? result : end;
  }
  if (TCallResult copy =
          CheckCall(device->GetRenderTargetData(FTarget->Surface(), FReadback->Surface()),
                    "GetRenderTargetData");
      copy.Failed()) {
    return copy;
  }
  // The lock waits for the copy to land in host memory, as a reader of the frame would.
  D3DLOCKED_RECT locked{};
  if (TCallResult lock = CheckCall(
          FReadback->Texture()->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), "LockRect");
      lock.Failed()) {
    return lock;
  }
  return CheckCall(FReadback->Texture()->UnlockRect(0), "UnlockRect");
}
