// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/texture.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "d3d9/texel_formats.h"
#include "d3d9/vulkan/result_codes.h"

namespace {

// Fails with D3DERR_NOTAVAILABLE for a format the device cannot use so, and with
// D3DERR_INVALIDCALL for a size beyond what it can hold.
HRESULT CheckImage(VkPhysicalDevice physical, VkFormat format, VkImageUsageFlags usage, UINT width,
                   UINT height) {
  VkImageFormatProperties properties;
  // The limits depend on the whole combination of format, tiling and usage, so the query must name
  // the same usage the image will be created with.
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

// Only records the description. Create then fills either memory_ or image_, depending on the pool.
VulkanTexture::VulkanTexture(VulkanDevice& device, const D3DSURFACE_DESC& desc,
                             const FormatInfo& format)
    : TextureCore(device, desc, BytesPerTexel(desc.Format)), format_(format) {}

// The new texture is held by a ComPtr until the end, so any early return releases it, and the
// caller's pointer is written only on success.
HRESULT VulkanTexture::Create(VulkanDevice& device, const D3DSURFACE_DESC& desc,
                              IDirect3DTexture9** texture) {
  const std::optional<FormatInfo> info = LookUpFormat(desc.Format);
  if (!info) {
    return D3DERR_NOTAVAILABLE;
  }
  const bool renderTarget = (desc.Usage & D3DUSAGE_RENDERTARGET) != 0;
  VkImageUsageFlags usageFlags = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  if (renderTarget) {
    usageFlags |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
  }
  // Runs for system memory textures too, though they get no image: a format or size the device
  // cannot hold is refused in either pool.
  HRESULT hr = CheckImage(device.Physical(), info->Format, usageFlags, desc.Width, desc.Height);
  if (FAILED(hr)) {
    return hr;
  }
  // Framebuffers have limits of their own. If images may be 16384 wide but framebuffers 8192, a
  // texture 10000 wide is accepted and a render target of that width is refused.
  const VkPhysicalDeviceLimits& limits = device.Limits();
  if (renderTarget &&
      (desc.Width > limits.maxFramebufferWidth || desc.Height > limits.maxFramebufferHeight)) {
    return D3DERR_INVALIDCALL;
  }

  ComPtr<VulkanTexture> result =
      ComPtr<VulkanTexture>::Adopt(new (std::nothrow) VulkanTexture(device, desc, *info));
  if (!result) {
    return E_OUTOFMEMORY;
  }
  if (desc.Pool == D3DPOOL_SYSTEMMEM) {
    // Widened before multiplying: 32768 * 32768 * 4 is 2^32, which would wrap to 0 in 32 bits.
    const VkDeviceSize size = VkDeviceSize{desc.Width} * desc.Height * BytesPerTexel(desc.Format);
    hr = result->memory_.Create(device.Handle(), device.Memory(), size,
                                VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                                MemoryUse::Staging);
    if (SUCCEEDED(hr)) {
      // New Vulkan memory has undefined contents, so it is cleared before anyone can lock or
      // upload it.
      std::memset(result->memory_.Data(), 0, size);
    }
  } else {
    // Stays null for a texture that is not a render target.
    VkRenderPass renderPass = VK_NULL_HANDLE;
    if (renderTarget) {
      hr = device.Pipelines().RenderPassFor(info->Format, VK_ATTACHMENT_LOAD_OP_LOAD, &renderPass);
    }
    if (SUCCEEDED(hr)) {
      hr = result->image_.Create(device.Handle(), device.Memory(), *info, desc.Width, desc.Height,
                                 usageFlags, renderPass);
    }
  }
  if (FAILED(hr)) {
    return hr;
  }
  *texture = result.Detach();
  return D3D_OK;
}

void* VulkanTexture::HostTexels() {
  // Flushed first, so that writes of an earlier lock not yet uploaded are not dropped.
  memory_.Memory().Flush();
  // Makes the device's writes visible to the host where the memory is not coherent.
  memory_.Memory().Invalidate();
  return memory_.Data();
}

void VulkanTexture::NameObjects(const char* name) {
  const VulkanDevice& device = static_cast<VulkanDevice&>(Device());
  const std::string base = name;
  const auto nameAs = [&](VkObjectType type, auto handle, const char* part) {
    // Vulkan cannot name a null handle, so absent objects are skipped.
    if (handle != VK_NULL_HANDLE) {
      device.NameObject(type, reinterpret_cast<std::uint64_t>(handle), base + part);
    }
  };
  if (InSystemMemory()) {
    nameAs(VK_OBJECT_TYPE_BUFFER, memory_.Get(), "");
  } else {
    nameAs(VK_OBJECT_TYPE_IMAGE, image_.Get(), "");
    nameAs(VK_OBJECT_TYPE_IMAGE_VIEW, image_.SampledView(), " (sampled view)");
    nameAs(VK_OBJECT_TYPE_IMAGE_VIEW, image_.TargetView(), " (target view)");
    nameAs(VK_OBJECT_TYPE_FRAMEBUFFER, image_.TargetFramebuffer(), " (framebuffer)");
  }
}

// Cached sets are found by view handle. Left in place, one could match a later view that reuses
// the handle and bind a destroyed image. System memory textures have no view to forget.
void VulkanTexture::Forgotten() {
  if (!InSystemMemory()) {
    static_cast<VulkanDevice&>(Device()).ForgetTextureSets(image_.SampledView());
  }
}
