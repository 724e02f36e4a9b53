#include "kernel_pass.h"

#include <cstring>

#include "device_state.h"
#include "kernels/shipped_kernels.h"

namespace {

uint32_t Accumulator = 0;  // written by one worker at a time; runs never overlap

}  // namespace

uint32_t ReadbackAccumulator() {
  return Accumulator;
}

TKernelPass::TKernelPass(TD3D9& d3d9, UINT adapter) : FD3D9(d3d9), FAdapter(adapter) {}

TKernelPass::~TKernelPass() {
  DestroyRunObjects();
}

std::string TKernelPass::AdapterDescription() {
  D3DADAPTER_IDENTIFIER9 identifier{};
  FD3D9.D3D()->GetAdapterIdentifier(FAdapter, 0, &identifier);
  return identifier.Description;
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

TFramePass TKernelPass::SetupRun(const TRunParams& params) {
  const TTestInfo& test = params.Test;
  DestroyRunObjects();
  FStaging = std::make_unique<TD3DTexture>(FD3D9, test.InputFormat, 0, D3DPOOL_SYSTEMMEM);
  FTarget = std::make_unique<TD3DTexture>(FD3D9, test.OutputFormat, D3DUSAGE_RENDERTARGET,
                                          D3DPOOL_DEFAULT);
  FReadback = std::make_unique<TD3DTexture>(FD3D9, test.OutputFormat, 0, D3DPOOL_SYSTEMMEM);
  for (auto& texture : FFrameTextures) {
    texture =
        std::make_unique<TD3DTexture>(FD3D9, test.InputFormat, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
  }

  const TTextureSize input = InputSize(test, params.FrameWidth, params.FrameHeight);
  const TTextureSize output = OutputSize(test, params.FrameWidth, params.FrameHeight);
  FStaging->SetSize(input.Width, input.Height);
  for (auto& texture : FFrameTextures) {
    texture->SetSize(input.Width, input.Height);
  }
  FTemporal = params.Temporal;
  FFrameCache.Reset(2 * params.Temporal + 1);
  FTarget->SetSize(output.Width, output.Height);
  FReadback->SetSize(output.Width, output.Height);

  // Nothing is measured on a texture that could not be made: the user has seen
  // why, and the sweep stops.
  bool texturesMade = FStaging->Texture() && FTarget->Texture() && FReadback->Texture();
  for (const auto& texture : FFrameTextures) {
    texturesMade = texturesMade && texture->Texture();
  }
  if (!texturesMade) {
    return {};
  }
  if (FAILED(CreateQuad(*FD3D9.Device(), static_cast<float>(output.Width),
                        static_cast<float>(output.Height), FVertexBuffer))) {
    FD3D9.Messages().Show("D3DError", "The vertex buffer of the quad could not be created.");
    return {};
  }
  FKernelName = KernelName(test, params.Radius, params.Temporal);
  if (!CreateKernel()) {
    return {};
  }
  FillConstants(FConsts, test.Mode, input, params.Radius, kHostH2, kHostOffset);

  // The driver's one-time cost of the first draw with this kernel is paid here.
  IDirect3DDevice9* device = FD3D9.Device();
  SetDrawState(ModeRegisters(test.Mode));
  for (int stage = 0; stage <= 2 * FTemporal; ++stage) {
    device->SetTexture(stage, FFrameTextures[stage]->Texture());
  }
  device->PrepareDraw(D3DPT_TRIANGLESTRIP, 0, 2);

  if (test.Mode == 0) {
    return [this](int32_t FrameNo) { FramePass0(FrameNo); };
  }
  return [this](int32_t FrameNo) { FramePass1(FrameNo); };
}

void TKernelPass::SetDrawState(TRegisterCounts registers) {
  IDirect3DDevice9* device = FD3D9.Device();
  device->SetRenderTarget(0, FTarget->Surface());
  device->SetStreamSource(0, FVertexBuffer.Get(), 0, kQuadVertexStride);
  device->SetPixelShader(FPixelShader.Get());
  device->SetPixelShaderConstantF(0, FConsts.F[0].data(), registers.Float);
  device->SetPixelShaderConstantI(0, FConsts.I[0].data(), registers.Int);
}

bool TKernelPass::CreateKernel() {
  const KernelResource* resource = FindResource(FKernelName, kPixelShaderType);
  if (!resource) {
    FD3D9.Messages().Show("Missing kernel",
                          ShippedKernels().MissingMessage(FKernelName, kPixelShaderType));
    return false;
  }
  if (FAILED(FD3D9.Device()->CreatePixelShader({resource->Name, resource->Words, resource->Native},
                                               FPixelShader.ReleaseAndGetAddressOf()))) {
    FD3D9.Messages().Show("D3DError", "The kernel " + FKernelName + " could not be created.");
    return false;
  }
  return true;
}

IDirect3DTexture9* TKernelPass::GetFrameTexture(int32_t FrameNo) {
  const auto [slot, upload] =
      FFrameCache.Acquire(FrameNo, /*firstNeeded=*/FrameNo - FTemporal, FrameNo + FTemporal);
  TD3DTexture& texture = *FFrameTextures[slot];
  if (upload) {
    D3DLOCKED_RECT locked{};
    FStaging->Texture()->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
    std::memcpy(locked.pBits, &FrameNo, sizeof(FrameNo));  // little-endian, as the frame tag
    FStaging->Texture()->UnlockRect(0);
    FD3D9.Device()->UpdateSurface(FStaging->Surface(), nullptr, texture.Surface(), nullptr);
  }
  return texture.Texture();
}

void TKernelPass::FramePass0(int32_t FrameNo) {
  RenderFrame(FrameNo, ModeRegisters(0));
}

void TKernelPass::FramePass1(int32_t FrameNo) {
  RenderFrame(FrameNo, ModeRegisters(1));
}

void TKernelPass::RenderFrame(int32_t FrameNo, TRegisterCounts registers) {
  IDirect3DDevice9* device = FD3D9.Device();
  device->BeginScene();
  SetDrawState(registers);
  // Stage t + k holds frame FrameNo + k: 2t + 1 consecutive frames.
  for (int32_t k = -FTemporal; k <= FTemporal; ++k) {
    device->SetTexture(FTemporal + k, GetFrameTexture(FrameNo + k));
  }
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  device->EndScene();
  device->GetRenderTargetData(FTarget->Surface(), FReadback->Surface());

  D3DLOCKED_RECT locked{};
  FReadback->Texture()->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD);
  uint32_t word = 0;
  std::memcpy(&word, locked.pBits, sizeof(word));
  Accumulator += word;
  FReadback->Texture()->UnlockRect(0);
}
