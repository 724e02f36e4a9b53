// A one-level texture and its surface: a device image (D3DPOOL_DEFAULT) or mapped host
// memory (D3DPOOL_SYSTEMMEM).
#pragma once

#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"
#include "d3d9/ref_counted.h"
#include "d3d9/vulkan/device.h"
#include "d3d9/vulkan/device_image.h"
#include "d3d9/vulkan/formats.h"
#include "d3d9/vulkan/memory.h"

class VulkanTexture;

// Level 0 of a texture. It shares the texture's reference count, so holding the surface
// keeps the texture.
class VulkanSurface final : public IDirect3DSurface9 {
 public:
  explicit VulkanSurface(VulkanTexture& texture) : texture_(texture) {}
  UINT AddRef() override;
  UINT Release() override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  VulkanTexture& Texture() const { return texture_; }

 private:
  VulkanTexture& texture_;
};

class VulkanTexture final : public RefCounted<IDirect3DTexture9> {
 public:
  // With the device locked.
  static HRESULT Create(VulkanDevice& device, UINT width, UINT height, DWORD usage,
                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);
  ~VulkanTexture() override;

  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  const VulkanDevice& Device() const { return *device_; }
  const D3DSURFACE_DESC& Desc() const { return desc_; }
  UINT Pitch() const { return desc_.Width * format_.BytesPerTexel; }
  VkFormat PixelFormat() const { return format_.Format; }
  bool InSystemMemory() const { return desc_.Pool == D3DPOOL_SYSTEMMEM; }
  DeviceImage& Image() { return image_; }
  const DeviceImage& Image() const { return image_; }
  VkBuffer Memory() const { return memory_.Get(); }
  // The batch that last recorded a use of it.
  uint64_t lastUse = 0;

 private:
  VulkanTexture(VulkanDevice& device, const D3DSURFACE_DESC& desc, const FormatInfo& format);

  ComPtr<VulkanDevice> device_;
  D3DSURFACE_DESC desc_;
  FormatInfo format_;
  DeviceImage image_;
  HostBuffer memory_;
  VulkanSurface surface_{*this};
};
