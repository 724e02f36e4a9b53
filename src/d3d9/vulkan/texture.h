// SPDX-License-Identifier: Apache-2.0
// A one-level texture of a Vulkan device: a device image (D3DPOOL_DEFAULT) or mapped host
// memory (D3DPOOL_SYSTEMMEM).
#pragma once

#include "d3d9/d3d9.h"
#include "d3d9/texture_core.h"
#include "d3d9/vulkan/device.h"
#include "d3d9/vulkan/device_image.h"
#include "d3d9/vulkan/formats.h"
#include "d3d9/vulkan/memory.h"

class VulkanTexture final : public TextureCore {
 public:
  // With the device locked and the description checked.
  static HRESULT Create(VulkanDevice& device, const D3DSURFACE_DESC& desc,
                        IDirect3DTexture9** texture);

  VkFormat PixelFormat() const { return format_.Format; }
  DeviceImage& Image() { return image_; }
  const HostBuffer& Memory() const { return memory_; }

 private:
  VulkanTexture(VulkanDevice& device, const D3DSURFACE_DESC& desc, const FormatInfo& format);
  // Locked after what the device wrote to it has landed (DeviceCore::Settle).
  void* HostTexels() override;
  void NameObjects(const char* name) override;
  void Forgotten() override;

  FormatInfo format_;
  DeviceImage image_;
  HostBuffer memory_;
};
