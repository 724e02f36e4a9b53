// SPDX-License-Identifier: Apache-2.0
#include "host/gpu_context.h"

#include <algorithm>
#include <string>
#include <utility>

#include "d3d9/result_text.h"

namespace {

constexpr UINT kSdkVersion = D3D_SDK_VERSION | 0x80000000;
constexpr const char* kCaption = "D3DError";

// Why no adapter can be used, with the devices that were left out.
std::string NoAdapterText(IDirect3D9& d3d) {
  // Every left-out device adds one line between the opening sentence and the install hint; with
  // none left out, the text is those two lines alone.
  std::string text = "No graphics device can run the benchmark.";
  for (const D3DLEFTOUTADAPTER& device : d3d.GetLeftOutAdapters()) {
    text += "\n" + device.Description + ": " + device.Reason;
  }
  return text + "\nInstall a Vulkan driver (Debian: mesa-vulkan-drivers) and start again.";
}

}  // namespace

TD3D9::TD3D9(TUserMessages& Messages)
    : TD3D9(Messages, ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(kSdkVersion))) {}

TD3D9::TD3D9(TUserMessages& Messages, ComPtr<IDirect3D9> D3D)
    : FMessages(Messages), FD3D(std::move(D3D)) {}

TD3D9::~TD3D9() {
  if (!FTextures.empty()) {
    ReleaseDevice();
  }
  FTextures.clear();
  FD3D.Reset();
  FDevice.Reset();
}

// The old device goes first, so each early return and a failed CreateDevice leave Device null,
// which callers test instead of a result. The three failures are told apart in order: no Direct3D
// object, no adapter, no device on the chosen adapter.
void TD3D9::Init(HWND Wnd, UINT Adapter) {
  ReleaseDevice();
  if (!FD3D) {
    FMessages.Show(kCaption,
                   "The device layer could not be started: out of memory. Close other "
                   "programs and start again.");
    return;
  }
  if (FD3D->GetAdapterCount() == 0) {
    FMessages.Show(kCaption, NoAdapterText(*FD3D));
    return;
  }
  FPresentParams = {};
  FPresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
  FPresentParams.Windowed = -1;
  FPresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
  FPresentParams.hDeviceWindow = Wnd;
  FPresentParams.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  // Without D3DCREATE_FPU_PRESERVE, Direct3D 9 may lower the calling thread's x87 floating-point
  // precision to single, which would touch the host's own double arithmetic.
  const HRESULT result = FD3D->CreateDevice(
      Adapter, D3DDEVTYPE_HAL, Wnd,
      D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED | D3DCREATE_FPU_PRESERVE,
      &FPresentParams, FDevice.ReleaseAndGetAddressOf());
  if (FAILED(result)) {
    D3DADAPTER_IDENTIFIER9 identifier{};
    FD3D->GetAdapterIdentifier(Adapter, 0, &identifier);
    FMessages.Show(kCaption, "The device of adapter " + std::to_string(Adapter) + " (" +
                                 identifier.Description +
                                 ") could not be created: " + D3DResultName(result) + ".");
  }
}

void TD3D9::ReleaseDevice() {
  // The wrappers are told while the device still exists. LostDevice leaves the list itself alone,
  // so the loop may walk it directly.
  for (TD3DTexture* texture : FTextures) {
    texture->LostDevice();
  }
  FDevice.Reset();
}

void TD3D9::AddTexture(TD3DTexture* Texture) {
  FTextures.push_back(Texture);
}

void TD3D9::RemoveTexture(TD3DTexture* Texture) {
  FTextures.erase(std::remove(FTextures.begin(), FTextures.end(), Texture), FTextures.end());
}

TD3DTexture::TD3DTexture(TD3D9& Owner, D3DFORMAT Format, DWORD Usage, D3DPOOL Pool)
    : FOwner(Owner), FFormat(Format), FUsage(Usage), FPool(Pool) {
  FOwner.AddTexture(this);
}

TD3DTexture::~TD3DTexture() {
  // Leaving the owner's list first means that ReleaseDevice cannot reach a wrapper that is being
  // destroyed.
  FOwner.RemoveTexture(this);
  Release();
}

void TD3DTexture::Release() {
  FSurface.Reset();
  FTexture.Reset();
}

HRESULT TD3DTexture::SetSize(int Width, int Height) {
  // The old texture is released before the new one is made, so the two never take up memory
  // together. A zero or negative side, such as 0 x 1080, ends here with success and no texture.
  Release();
  FWidth = Width;
  FHeight = Height;
  if (Width <= 0 || Height <= 0) {
    return D3D_OK;
  }
  HRESULT result =
      D3DXCreateTexture(FOwner.Device(), static_cast<UINT>(Width), static_cast<UINT>(Height), 1,
                        FUsage, FFormat, FPool, FTexture.ReleaseAndGetAddressOf());
  if (SUCCEEDED(result) && !FName.empty()) {
    FTexture->SetDebugName(FName.c_str());
  }
  if (SUCCEEDED(result)) {
    result = FTexture->GetSurfaceLevel(0, FSurface.ReleaseAndGetAddressOf());
  }
  // This also covers a texture whose surface could not be fetched: the wrapper holds both objects
  // or neither.
  if (FAILED(result)) {
    Release();
  }
  return result;
}

void TD3DTexture::SetDebugName(std::string Name) {
  // The name is kept because SetSize makes a new texture object each time, which has to be named
  // again.
  FName = std::move(Name);
  if (FTexture) {
    FTexture->SetDebugName(FName.c_str());
  }
}

void TD3DTexture::LostDevice() {
  // Textures of other pools keep their objects here, so their holder has to destroy them itself
  // when the device must go.
  if (FPool == D3DPOOL_DEFAULT) {
    Release();
  }
}
