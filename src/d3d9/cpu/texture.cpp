#include "d3d9/cpu/texture.h"

#include <atomic>
#include <new>

namespace {

int ChannelsOf(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_L16:
      return 1;
    case D3DFMT_G16R16:
      return 2;
    case D3DFMT_A16B16G16R16:
      return 4;
    default:
      return 0;
  }
}

// Versions of all textures come from one counter, so a frame cached from one texture is
// never mistaken for another's.
std::uint64_t NextVersion() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

}  // namespace

CpuTexture::CpuTexture(CpuDevice& device, const D3DSURFACE_DESC& desc, int channels)
    : device_(&device), desc_(desc), channels_(channels), version_(NextVersion()) {}

HRESULT CpuTexture::Create(CpuDevice& device, UINT width, UINT height, DWORD usage,
                           D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
  const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
  if (texture == nullptr || width == 0 || height == 0 || width > kCpuMaxTextureSide ||
      height > kCpuMaxTextureSide || (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) != 0 ||
      (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_SYSTEMMEM) ||
      (renderTarget && pool != D3DPOOL_DEFAULT)) {
    return D3DERR_INVALIDCALL;
  }
  const int channels = ChannelsOf(format);
  if (channels == 0) {
    return D3DERR_NOTAVAILABLE;
  }
  const D3DSURFACE_DESC desc{format, usage, pool, width, height};
  auto result = ComPtr<CpuTexture>::Adopt(new (std::nothrow) CpuTexture(device, desc, channels));
  if (!result) {
    return E_OUTOFMEMORY;
  }
  try {
    result->samples_.assign(std::size_t{width} * height * channels, 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *texture = result.Detach();
  return D3D_OK;
}

CpuTexture::~CpuTexture() {
  auto lock = device_->Lock();
  device_->Forget(this);
}

void CpuTexture::Changed() {
  version_ = NextVersion();
}

HRESULT CpuTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level != 0 || desc == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *desc = desc_;
  return D3D_OK;
}

HRESULT CpuTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  if (level != 0 || surface == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  AddRef();
  *surface = &surface_;
  return D3D_OK;
}

HRESULT CpuTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (level != 0 || locked == nullptr || rect != nullptr || !InSystemMemory()) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = device_->Lock();
  if (HRESULT fault = device_->PlannedFault(D3DCALL::LockRect); FAILED(fault)) {
    return fault;
  }
  locked->Pitch = static_cast<int>(sizeof(std::uint16_t) * desc_.Width * channels_);
  locked->pBits = samples_.data();
  return D3D_OK;
}

HRESULT CpuTexture::UnlockRect(UINT level) {
  return level == 0 && InSystemMemory() ? D3D_OK : D3DERR_INVALIDCALL;
}

UINT CpuSurface::AddRef() {
  return texture_.AddRef();
}
UINT CpuSurface::Release() {
  return texture_.Release();
}
HRESULT CpuSurface::GetDesc(D3DSURFACE_DESC* desc) {
  return texture_.GetLevelDesc(0, desc);
}
HRESULT CpuSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  return texture_.LockRect(0, locked, rect, flags);
}
HRESULT CpuSurface::UnlockRect() {
  return texture_.UnlockRect(0);
}
