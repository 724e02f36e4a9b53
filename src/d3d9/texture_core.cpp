// SPDX-License-Identifier: Apache-2.0
#include "d3d9/texture_core.h"

#include "d3d9/device_core.h"

// Handles what a texture does regardless of backend: it has a single level, and only system-memory
// textures can be locked. The surface is a member of the texture and forwards its calls there as
// level 0, reference counting included.
TextureCore::TextureCore(DeviceCore& device, const D3DSURFACE_DESC& desc, UINT texelBytes)
    : DeviceObject(device), desc_(desc), texelBytes_(texelBytes) {}

HRESULT TextureCore::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level != 0 || desc == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *desc = desc_;
  return D3D_OK;
}

HRESULT TextureCore::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  if (level != 0 || surface == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  // The surface has no count of its own, so this reference is taken on the texture; the caller's
  // Release on the surface gives it back.
  AddRef();
  *surface = &surface_;
  return D3D_OK;
}

HRESULT TextureCore::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (level != 0 || locked == nullptr || rect != nullptr || !InSystemMemory()) {
    return D3DERR_INVALIDCALL;
  }
  DeviceCore& device = Device();
  auto lock = device.Lock();
  // Taken after the argument checks, so rejected calls do not count towards a planned fault.
  if (HRESULT fault = device.PlannedFault(D3DCALL::LockRect); FAILED(fault)) {
    return fault;
  }
  // Recorded work that last used the texture is settled before the caller gets a pointer to its
  // texels; on failure *locked stays unwritten.
  HRESULT hr = device.Settle(lastUse);
  if (FAILED(hr)) {
    return hr;
  }
  // Rows have no padding: a width of 100 at 8 bytes a texel gives a pitch of 800.
  locked->Pitch = static_cast<int>(desc_.Width * texelBytes_);
  locked->pBits = HostTexels();
  return D3D_OK;
}

// LockRect leaves no state to undo, so this only repeats its level and pool checks.
HRESULT TextureCore::UnlockRect(UINT level) {
  return level == 0 && InSystemMemory() ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT TextureCore::SetDebugName(const char* name) {
  if (name == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  // NameObjects requires the device to be locked.
  auto lock = Device().Lock();
  NameObjects(name);
  return D3D_OK;
}

UINT TextureSurface::AddRef() {
  return texture_.AddRef();
}
UINT TextureSurface::Release() {
  return texture_.Release();
}
HRESULT TextureSurface::GetDesc(D3DSURFACE_DESC* desc) {
  return texture_.GetLevelDesc(0, desc);
}
HRESULT TextureSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  return texture_.LockRect(0, locked, rect, flags);
}
HRESULT TextureSurface::UnlockRect() {
  return texture_.UnlockRect(0);
}
