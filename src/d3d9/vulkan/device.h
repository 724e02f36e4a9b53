// A Vulkan device behind the IDirect3DDevice9 interface. Immediate-mode calls are recorded
// into one command batch that runs when a call must see its results (GetRenderTargetData,
// PrepareDraw, a lock or release of an object that recorded work still uses).
#pragma once

#include <vulkan/vulkan.h>

#include <array>
#include <memory>
#include <mutex>

#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"
#include "d3d9/fault_plan.h"
#include "d3d9/ref_counted.h"
#include "d3d9/vulkan/adapters.h"
#include "d3d9/vulkan/command_batch.h"
#include "d3d9/vulkan/device_image.h"
#include "d3d9/vulkan/pipeline_library.h"
#include "d3d9/vulkan/sampler_cache.h"
#include "d3d9/vulkan/texture_sets.h"
#include "d3d9/vulkan/vk_handle.h"

class VulkanTexture;
class VulkanVertexBuffer;
class VulkanPixelShader;

class VulkanDevice final : public RefCounted<IDirect3DDevice9> {
 public:
  // Direct3D is kept alive as long as the device.
  static HRESULT Create(ComPtr<IDirect3D9> direct3d, const Adapter& adapter, bool multithreaded,
                        IDirect3DDevice9** device);
  ~VulkanDevice() override;

  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture9** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer9** buffer) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                  IDirect3DVertexDeclaration9** declaration) override;
  HRESULT CreatePixelShader(const D3DPIXELSHADERCODE& code,
                            IDirect3DPixelShader9** shader) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                          UINT stride) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
  HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
  HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) override;
  HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                        IDirect3DSurface9* destination, const POINT* destPoint) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget,
                              IDirect3DSurface9* destination) override;
  HRESULT PrepareDraw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  void InjectFault(D3DCALL call, UINT nth, HRESULT code) override;

  // For the device's own objects.

  // Held by every call on the device or its objects; a no-op lock unless multithreaded.
  // Recursive: an object that fails half-made is released, and locks, inside the call
  // that was making it.
  std::unique_lock<std::recursive_mutex> Lock();
  VkDevice Handle() const { return device_.Get(); }
  VkPhysicalDevice Physical() const { return adapter_.Device; }
  const VkPhysicalDeviceMemoryProperties& MemoryTypes() const { return memoryTypes_; }
  const VkPhysicalDeviceLimits& Limits() const { return limits_; }
  PipelineLibrary& Pipelines() { return pipelines_; }
  // With the lock held: the result a test planned for this call, or D3D_OK.
  HRESULT PlannedFault(D3DCALL call) { return faults_.Take(call); }
  // Runs the recorded batch if it uses an object whose last use was in batch lastUse.
  HRESULT Settle(uint64_t lastUse);
  // An object going away is unbound wherever it is bound. No recorded work may use it.
  void Forget(const VulkanTexture* texture);
  void Forget(const VulkanVertexBuffer* buffer);
  void Forget(const VulkanPixelShader* shader);

 private:
  VulkanDevice(ComPtr<IDirect3D9> direct3d, const Adapter& adapter, bool multithreaded);
  HRESULT Initialise();
  HRESULT RecordDraw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);

  // In this order so that each is destroyed before what it was made from.
  ComPtr<IDirect3D9> direct3d_;
  Adapter adapter_;
  VkPhysicalDeviceMemoryProperties memoryTypes_{};
  VkPhysicalDeviceLimits limits_{};
  LogicalDevice device_;
  VkQueue queue_ = VK_NULL_HANDLE;
  PipelineLibrary pipelines_;
  std::unique_ptr<SamplerCache> samplers_;
  TextureSets textureSets_;
  CommandBatch batch_;
  DeviceImage unbound_;  // sampled by stages without a texture

  bool multithreaded_;
  std::recursive_mutex mutex_;

  // Bound objects are not referenced: each one unbinds itself when it goes away.
  std::array<VulkanTexture*, D3DMAXSAMPLERSTAGES> textures_{};
  std::array<SamplerState, D3DMAXSAMPLERSTAGES> samplerStates_{};
  VulkanTexture* renderTarget_ = nullptr;
  VulkanVertexBuffer* stream_ = nullptr;
  UINT streamOffset_ = 0;
  VulkanPixelShader* shader_ = nullptr;
  bool pretransformed_ = false;  // the one vertex declaration is set
  D3DCULL cull_ = D3DCULL_CCW;
  bool inScene_ = false;
  ShaderConstants constants_{};
  FaultPlan faults_;
};
