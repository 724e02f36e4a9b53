// SPDX-License-Identifier: Apache-2.0
// A Vulkan device behind the IDirect3DDevice9 interface. Immediate-mode calls are recorded
// into one command batch that runs when a call must see its results (GetRenderTargetData,
// PrepareDraw, a lock or release of an object that recorded work still uses).
#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <string>

#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"
#include "d3d9/device_core.h"
#include "d3d9/vulkan/adapters.h"
#include "d3d9/vulkan/command_batch.h"
#include "d3d9/vulkan/device_image.h"
#include "d3d9/vulkan/memory.h"
#include "d3d9/vulkan/pipeline_library.h"
#include "d3d9/vulkan/sampler_cache.h"
#include "d3d9/vulkan/texture_sets.h"
#include "d3d9/vulkan/vk_handle.h"

class VulkanDevice final : public DeviceCore {
 public:
  // Direct3D is kept alive as long as the device. setObjectName is null where the
  // instance cannot name objects. `slowdownShare`: the share of each draw's rows drawn once
  // more (test_slowdown.h).
  static HRESULT Create(ComPtr<IDirect3D9> direct3d, const Adapter& adapter, bool multithreaded,
                        PFN_vkSetDebugUtilsObjectNameEXT setObjectName, double slowdownShare,
                        IDirect3DDevice9** device);
  ~VulkanDevice() override;

  // For the device's own objects.

  VkDevice Handle() const { return device_.Get(); }
  VkPhysicalDevice Physical() const { return adapter_.Device; }
  MemoryAllocator& Memory() { return memory_; }
  const VkPhysicalDeviceLimits& Limits() const { return limits_; }
  PipelineLibrary& Pipelines() { return pipelines_; }
  // Names one of the device's objects for validation messages and capture tools.
  void NameObject(VkObjectType type, std::uint64_t handle, const std::string& name) const;
  HRESULT Settle(std::uint64_t lastUse) override;
  void TimeSubmissions(bool on) override;
  void GetSubmissionTimes(D3DSUBMISSIONTIMES* times) override;
  void GetPhaseTimes(D3DPHASETIMES* times) override;
  // With the lock held, once no recorded work samples the view: the sets that bind it
  // take other bindings from now on.
  void ForgetTextureSets(VkImageView view) { textureSets_.Forget(view); }

 private:
  VulkanDevice(ComPtr<IDirect3D9> direct3d, const Adapter& adapter, bool multithreaded,
               PFN_vkSetDebugUtilsObjectNameEXT setObjectName, double slowdownShare);
  HRESULT Initialise();

  HRESULT NewTexture(const D3DSURFACE_DESC& desc, IDirect3DTexture9** texture) override;
  HRESULT NewVertexBuffer(UINT length, IDirect3DVertexBuffer9** buffer) override;
  HRESULT NewPixelShader(const D3DPIXELSHADERCODE& code, IDirect3DPixelShader9** shader) override;
  UINT MaxTextureSide() const override { return limits_.maxImageDimension2D; }
  HRESULT Draw(UINT startVertex, UINT primitiveCount) override;
  HRESULT Upload(TextureCore& from, TextureCore& to) override;
  HRESULT ReadBack(TextureCore& from, TextureCore& to) override;
  HRESULT Finish() override { return batch_.SubmitAndWait(); }
  // What sampler stage `stage` reads: its texture's image, or one black texel where it
  // has none or one nothing was written to yet (such as a frame drawn with before its
  // first upload, to pay a driver's first-draw cost in setup).
  DeviceImage& StageImage(UINT stage);
  // Records the copy into unbound_ of its black texel and runs it.
  HRESULT ClearUnbound();

  // In this order so that each is destroyed before what it was made from (the Direct3D
  // object, which DeviceCore holds, last).
  Adapter adapter_;
  PFN_vkSetDebugUtilsObjectNameEXT setObjectName_;
  double slowdownShare_;  // of each draw's rows, drawn once more (test_slowdown.h)
  VkPhysicalDeviceLimits limits_{};
  LogicalDevice device_;
  VkQueue queue_ = VK_NULL_HANDLE;
  MemoryAllocator memory_;
  PipelineLibrary pipelines_;
  std::unique_ptr<SamplerCache> samplers_;
  TextureSets textureSets_;
  CommandBatch batch_;
  DeviceImage unbound_;  // sampled by stages without a texture
};
