// SPDX-License-Identifier: Apache-2.0
// What a texture of either device shares: its description, its one surface, and the rules
// of locking it. A backend holds the texels and says where a lock finds them.
#pragma once

#include "d3d9/d3d9.h"
#include "d3d9/device_object.h"

class TextureCore;

// Level 0 of a texture. It shares the texture's reference count, so holding the surface
// keeps the texture.
class TextureSurface final : public IDirect3DSurface9 {
 public:
  explicit TextureSurface(TextureCore& texture) : texture_(texture) {}
  UINT AddRef() override;
  UINT Release() override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  TextureCore& Texture() const { return texture_; }

 private:
  TextureCore& texture_;
};

class TextureCore : public DeviceObject<IDirect3DTexture9> {
 public:
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) final;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) final;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) final;
  HRESULT UnlockRect(UINT level) final;
  HRESULT SetDebugName(const char* name) final;

  const D3DSURFACE_DESC& Desc() const { return desc_; }
  bool InSystemMemory() const { return desc_.Pool == D3DPOOL_SYSTEMMEM; }
  bool IsRenderTarget() const { return (desc_.Usage & D3DUSAGE_RENDERTARGET) != 0; }

 protected:
  TextureCore(DeviceCore& device, const D3DSURFACE_DESC& desc, UINT texelBytes);

 private:
  // The texels of a system-memory texture, row after row with no gap between them.
  virtual void* HostTexels() = 0;
  // With the device locked: names the backend's objects of the texture.
  virtual void NameObjects(const char* /*name*/) {}

  D3DSURFACE_DESC desc_;
  UINT texelBytes_;  // bytes of one texel, in its format
  TextureSurface surface_{*this};
};
