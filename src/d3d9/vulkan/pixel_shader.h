// A pixel program and the pipelines made for it, one per target format and cull mode.
#pragma once

#include <vector>

#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"
#include "d3d9/ref_counted.h"
#include "d3d9/vulkan/device.h"
#include "d3d9/vulkan/vk_handle.h"

class VulkanPixelShader final : public RefCounted<IDirect3DPixelShader9> {
 public:
  // With the device locked.
  static HRESULT Create(VulkanDevice& device, const D3DPIXELSHADERCODE& code,
                        IDirect3DPixelShader9** shader);
  ~VulkanPixelShader() override;

  const VulkanDevice& Device() const { return *device_; }
  // Made at the first draw that needs it (with the device locked).
  HRESULT PipelineFor(VkFormat target, D3DCULL cull, VkPipeline* pipeline);
  uint64_t lastUse = 0;  // the batch that last recorded a use of it

 private:
  explicit VulkanPixelShader(VulkanDevice& device) : device_(&device) {}

  ComPtr<VulkanDevice> device_;
  ShaderModule module_;
  struct Variant {
    VkFormat Target;
    D3DCULL Cull;
    Pipeline Handle;
  };
  std::vector<Variant> pipelines_;
};
