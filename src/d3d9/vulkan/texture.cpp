#include "d3d9/vulkan/texture.h"

#include <cstring>
#include <new>

#include "d3d9/vulkan/result_codes.h"

namespace {

// Fails with D3DERR_NOTAVAILABLE for a format the device cannot use so, and with
// D3DERR_INVALIDCALL for a size beyond what it can hold.
HRESULT CheckImage(VkPhysicalDevice physical, VkFormat format, VkImageUsageFlags usage, UINT width,
                   UINT height) {
  VkImageFormatProperties properties;
  VkResult result = vkGetPhysicalDeviceImageFormatProperties(
      physical, format, VK_IMAGE_TYPE_2D, VK_IMAGE_TILING_OPTIMAL, usage, 0, &properties);
  if (result == VK_ERROR_FORMAT_NOT_SUPPORTED) {
    return D3DERR_NOTAVAILABLE;
  }
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  if (width > properties.maxExtent.width || height > properties.maxExtent.height) {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

}  // namespace

VulkanTexture::VulkanTexture(VulkanDevice& device, const D3DSURFACE_DESC& desc,
                             const FormatInfo& format)
    : device_(&device), desc_(desc), format_(format) {}

HRESULT VulkanTexture::Create(VulkanDevice& device, UINT width, UINT height, DWORD usage,
                              D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
  const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
  if (texture == nullptr || width == 0 || height == 0 ||
      (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) != 0 ||
      (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_SYSTEMMEM) ||
      (renderTarget && pool != D3DPOOL_DEFAULT)) {
    return D3DERR_INVALIDCALL;
  }
  const std::optional<FormatInfo> info = LookUpFormat(format);
  if (!info) {
    return D3DERR_NOTAVAILABLE;
  }
  const VkPhysicalDeviceLimits& limits = device.Limits();
  VkImageUsageFlags usageFlags = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  if (renderTarget) {
    usageFlags |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
  }
  HRESULT hr = CheckImage(device.Physical(), info->Format, usageFlags, width, height);
  if (FAILED(hr)) {
    return hr;
  }
  // System-memory surfaces only travel to and from device images, so they share the
  // images' limit.
  if (width > limits.maxImageDimension2D || height > limits.maxImageDimension2D ||
      (renderTarget &&
       (width > limits.maxFramebufferWidth || height > limits.maxFramebufferHeight))) {
    return D3DERR_INVALIDCALL;
  }

  const D3DSURFACE_DESC desc{format, usage, pool, width, height};
  ComPtr<VulkanTexture> result =
      ComPtr<VulkanTexture>::Adopt(new (std::nothrow) VulkanTexture(device, desc, *info));
  if (!result) {
    return E_OUTOFMEMORY;
  }
  if (pool == D3DPOOL_SYSTEMMEM) {
    const VkDeviceSize size = VkDeviceSize{width} * height * info->BytesPerTexel;
    hr =
        result->memory_.Create(device.Handle(), device.MemoryTypes(), size,
                               VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    if (SUCCEEDED(hr)) {
      std::memset(result->memory_.Data(), 0, size);
    }
  } else {
    VkRenderPass renderPass = VK_NULL_HANDLE;
    if (renderTarget) {
      hr = device.Pipelines().RenderPassFor(info->Format, &renderPass);
    }
    if (SUCCEEDED(hr)) {
      hr = result->image_.Create(device.Handle(), device.MemoryTypes(), *info, width, height,
                                 usageFlags, renderPass);
    }
  }
  if (FAILED(hr)) {
    return hr;
  }
  *texture = result.Detach();
  return D3D_OK;
}

VulkanTexture::~VulkanTexture() {
  auto lock = device_->Lock();
  device_->Settle(lastUse);
  device_->Forget(this);
}

HRESULT VulkanTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level != 0 || desc == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *desc = desc_;
  return D3D_OK;
}

HRESULT VulkanTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  if (level != 0 || surface == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  AddRef();
  *surface = &surface_;
  return D3D_OK;
}

HRESULT VulkanTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (level != 0 || locked == nullptr || rect != nullptr || !InSystemMemory()) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = device_->Lock();
  if (HRESULT fault = device_->PlannedFault(D3DCALL::LockRect); FAILED(fault)) {
    return fault;
  }
  HRESULT hr = device_->Settle(lastUse);
  if (FAILED(hr)) {
    return hr;
  }
  locked->Pitch = static_cast<int>(Pitch());
  locked->pBits = memory_.Data();
  return D3D_OK;
}

HRESULT VulkanTexture::UnlockRect(UINT level) {
  return level == 0 && InSystemMemory() ? D3D_OK : D3DERR_INVALIDCALL;
}

UINT VulkanSurface::AddRef() {
  return texture_.AddRef();
}
UINT VulkanSurface::Release() {
  return texture_.Release();
}
HRESULT VulkanSurface::GetDesc(D3DSURFACE_DESC* desc) {
  return texture_.GetLevelDesc(0, desc);
}
HRESULT VulkanSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  return texture_.LockRect(0, locked, rect, flags);
}
HRESULT VulkanSurface::UnlockRect() {
  return texture_.UnlockRect(0);
}
