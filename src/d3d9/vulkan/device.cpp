#include "d3d9/vulkan/device.h"

#include <cstring>
#include <new>

#include "d3d9/vulkan/pixel_shader.h"
#include "d3d9/vulkan/result_codes.h"
#include "d3d9/vulkan/texture.h"
#include "d3d9/vulkan/vertex_buffer.h"

namespace {

constexpr UINT kVertexStride = 16;

// The texture behind a surface of this device, or null.
VulkanTexture* TextureOf(IDirect3DSurface9* surface, const VulkanDevice* device) {
  if (surface == nullptr) {
    return nullptr;
  }
  VulkanTexture& texture = static_cast<VulkanSurface*>(surface)->Texture();
  return &texture.Device() == device ? &texture : nullptr;
}

bool SameShape(const D3DSURFACE_DESC& a, const D3DSURFACE_DESC& b) {
  return a.Format == b.Format && a.Width == b.Width && a.Height == b.Height;
}

VkBufferImageCopy WholeImage(VkExtent2D extent) {
  VkBufferImageCopy copy{};
  copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  copy.imageExtent = {extent.width, extent.height, 1};
  return copy;
}

}  // namespace

VulkanDevice::VulkanDevice(ComPtr<IDirect3D9> direct3d, const Adapter& adapter, bool multithreaded)
    : direct3d_(std::move(direct3d)), adapter_(adapter), multithreaded_(multithreaded) {}

HRESULT VulkanDevice::Create(ComPtr<IDirect3D9> direct3d, const Adapter& adapter,
                             bool multithreaded, IDirect3DDevice9** device) {
  auto result = ComPtr<VulkanDevice>::Adopt(
      new (std::nothrow) VulkanDevice(std::move(direct3d), adapter, multithreaded));
  if (!result) {
    return E_OUTOFMEMORY;
  }
  HRESULT hr = result->Initialise();
  if (FAILED(hr)) {
    return hr;
  }
  *device = result.Detach();
  return D3D_OK;
}

HRESULT VulkanDevice::Initialise() {
  vkGetPhysicalDeviceMemoryProperties(adapter_.Device, &memoryTypes_);
  VkPhysicalDeviceProperties properties;
  vkGetPhysicalDeviceProperties(adapter_.Device, &properties);
  limits_ = properties.limits;

  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
  queueInfo.queueFamilyIndex = adapter_.QueueFamily;
  queueInfo.queueCount = 1;
  queueInfo.pQueuePriorities = &priority;
  VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
  info.queueCreateInfoCount = 1;
  info.pQueueCreateInfos = &queueInfo;
  VkDevice device;
  VkResult result = vkCreateDevice(adapter_.Device, &info, nullptr, &device);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  device_ = LogicalDevice(device);
  vkGetDeviceQueue(device, adapter_.QueueFamily, 0, &queue_);

  HRESULT hr = pipelines_.Create(device);
  if (FAILED(hr)) {
    return hr;
  }
  samplers_ = std::make_unique<SamplerCache>(device);
  hr = textureSets_.Create(device, pipelines_.TexturesLayout());
  if (FAILED(hr)) {
    return hr;
  }
  hr = batch_.Create(device, queue_, adapter_.QueueFamily, memoryTypes_,
                     limits_.minStorageBufferOffsetAlignment, sizeof(ShaderConstants),
                     pipelines_.ConstantsLayout());
  if (FAILED(hr)) {
    return hr;
  }
  const FormatInfo black = *LookUpFormat(D3DFMT_A16B16G16R16);
  hr =
      unbound_.Create(device, memoryTypes_, black, 1, 1,
                      VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT, VK_NULL_HANDLE);
  if (FAILED(hr)) {
    return hr;
  }
  VkCommandBuffer commands = batch_.Record();
  unbound_.Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  const VkClearColorValue zero{};
  const VkImageSubresourceRange whole{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  vkCmdClearColorImage(commands, unbound_.Get(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1,
                       &whole);
  unbound_.Transition(commands, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
  return D3D_OK;
}

VulkanDevice::~VulkanDevice() {
  // Every object of the device is gone (each holds a reference); what may be left is
  // recorded work.
  if (device_.Get() != VK_NULL_HANDLE) {
    batch_.SubmitAndWait();
    vkDeviceWaitIdle(device_.Get());
  }
}

std::unique_lock<std::recursive_mutex> VulkanDevice::Lock() {
  return multithreaded_ ? std::unique_lock(mutex_) : std::unique_lock<std::recursive_mutex>();
}

HRESULT VulkanDevice::Settle(uint64_t lastUse) {
  return batch_.Pending(lastUse) ? batch_.SubmitAndWait() : D3D_OK;
}

void VulkanDevice::Forget(const VulkanTexture* texture) {
  for (VulkanTexture*& bound : textures_) {
    if (bound == texture) {
      bound = nullptr;
    }
  }
  if (renderTarget_ == texture) {
    renderTarget_ = nullptr;
  }
  if (!texture->InSystemMemory()) {
    textureSets_.Forget(texture->Image().SampledView());
  }
}

void VulkanDevice::Forget(const VulkanVertexBuffer* buffer) {
  if (stream_ == buffer) {
    stream_ = nullptr;
  }
}

void VulkanDevice::Forget(const VulkanPixelShader* shader) {
  if (shader_ == shader) {
    shader_ = nullptr;
  }
}

HRESULT VulkanDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                    D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
  if (levels != 1) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::CreateTexture); FAILED(fault)) {
    return fault;
  }
  return VulkanTexture::Create(*this, width, height, usage, format, pool, texture);
}

HRESULT VulkanDevice::CreateVertexBuffer(UINT length, DWORD, DWORD fvf, D3DPOOL,
                                         IDirect3DVertexBuffer9** buffer) {
  if (buffer == nullptr || length == 0 || fvf != 0) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  return VulkanVertexBuffer::Create(*this, length, buffer);
}

HRESULT VulkanDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                              IDirect3DVertexDeclaration9** declaration) {
  return CreatePretransformedDeclaration(elements, declaration);
}

HRESULT VulkanDevice::CreatePixelShader(const D3DPIXELSHADERCODE& code,
                                        IDirect3DPixelShader9** shader) {
  auto lock = Lock();
  return VulkanPixelShader::Create(*this, code, shader);
}

HRESULT VulkanDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  auto lock = Lock();
  pretransformed_ = declaration != nullptr;
  return D3D_OK;
}

HRESULT VulkanDevice::SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (stage >= D3DMAXSAMPLERSTAGES) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  return ChangeSamplerState(samplerStates_[stage], type, value);
}

HRESULT VulkanDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state != D3DRS_CULLMODE || value < D3DCULL_NONE || value > D3DCULL_CCW) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  cull_ = static_cast<D3DCULL>(value);
  return D3D_OK;
}

HRESULT VulkanDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  VulkanTexture* target = TextureOf(surface, this);
  if (index != 0 || target == nullptr || (target->Desc().Usage & D3DUSAGE_RENDERTARGET) == 0) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  renderTarget_ = target;
  return D3D_OK;
}

HRESULT VulkanDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                      UINT stride) {
  auto* vertices = static_cast<VulkanVertexBuffer*>(buffer);
  if (stream != 0 || stride != kVertexStride ||
      (vertices != nullptr && &vertices->Device() != this)) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  stream_ = vertices;
  streamOffset_ = offset;
  return D3D_OK;
}

HRESULT VulkanDevice::SetPixelShader(IDirect3DPixelShader9* shader) {
  auto* program = static_cast<VulkanPixelShader*>(shader);
  if (program != nullptr && &program->Device() != this) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  shader_ = program;
  return D3D_OK;
}

HRESULT VulkanDevice::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
  auto lock = Lock();
  return constants_.SetFloats(start, data, count);
}

HRESULT VulkanDevice::SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
  auto lock = Lock();
  return constants_.SetInts(start, data, count);
}

HRESULT VulkanDevice::SetTexture(DWORD stage, IDirect3DTexture9* texture) {
  auto* bound = static_cast<VulkanTexture*>(texture);
  if (stage >= D3DMAXSAMPLERSTAGES ||
      (bound != nullptr && (&bound->Device() != this || bound->InSystemMemory()))) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::SetTexture); FAILED(fault)) {
    return fault;
  }
  textures_[stage] = bound;
  return D3D_OK;
}

HRESULT VulkanDevice::BeginScene() {
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::BeginScene); FAILED(fault)) {
    return fault;
  }
  if (inScene_) {
    return D3DERR_INVALIDCALL;
  }
  inScene_ = true;
  return D3D_OK;
}

HRESULT VulkanDevice::EndScene() {
  auto lock = Lock();
  if (!inScene_) {
    return D3DERR_INVALIDCALL;
  }
  inScene_ = false;
  return D3D_OK;
}

HRESULT VulkanDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::DrawPrimitive); FAILED(fault)) {
    return fault;
  }
  return RecordDraw(type, startVertex, primitiveCount);
}

HRESULT VulkanDevice::PrepareDraw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::PrepareDraw); FAILED(fault)) {
    return fault;
  }
  HRESULT hr = RecordDraw(type, startVertex, primitiveCount);
  return FAILED(hr) ? hr : batch_.SubmitAndWait();
}

HRESULT VulkanDevice::GetDeviceCaps(D3DCAPS9* caps) {
  if (caps == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  caps->MaxTextureWidth = limits_.maxImageDimension2D;
  caps->MaxTextureHeight = limits_.maxImageDimension2D;
  return D3D_OK;
}

void VulkanDevice::InjectFault(D3DCALL call, UINT nth, HRESULT code) {
  auto lock = Lock();
  faults_.Plan(call, nth, code);
}

HRESULT VulkanDevice::RecordDraw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  const UINT vertexCount = primitiveCount + 2;
  if (type != D3DPT_TRIANGLESTRIP || primitiveCount == 0 || renderTarget_ == nullptr ||
      shader_ == nullptr || stream_ == nullptr || !pretransformed_ ||
      streamOffset_ + (startVertex + vertexCount) * kVertexStride > stream_->Length()) {
    return D3DERR_INVALIDCALL;
  }
  for (const VulkanTexture* texture : textures_) {
    if (texture == renderTarget_) {
      return D3DERR_INVALIDCALL;  // a target cannot be sampled while it is drawn
    }
  }
  if (batch_.Full()) {
    HRESULT hr = batch_.SubmitAndWait();
    if (FAILED(hr)) {
      return hr;
    }
  }
  DeviceImage& target = renderTarget_->Image();
  VkPipeline pipeline;
  HRESULT hr = shader_->PipelineFor(renderTarget_->PixelFormat(), cull_, &pipeline);
  if (FAILED(hr)) {
    return hr;
  }
  VkRenderPass renderPass;
  hr = pipelines_.RenderPassFor(renderTarget_->PixelFormat(), &renderPass);
  if (FAILED(hr)) {
    return hr;
  }
  TextureBinding binding;
  for (UINT stage = 0; stage < D3DMAXSAMPLERSTAGES; ++stage) {
    hr = samplers_->Get(samplerStates_[stage], &binding[stage].Sampler);
    if (FAILED(hr)) {
      return hr;
    }
    const VulkanTexture* texture = textures_[stage];
    binding[stage].View =
        texture != nullptr ? texture->Image().SampledView() : unbound_.SampledView();
  }
  VkDescriptorSet textures;
  if (!textureSets_.Find(binding, &textures)) {
    // A set bound by recorded work must not be freed, so a full cache waits for that work.
    if (textureSets_.Full()) {
      hr = batch_.SubmitAndWait();
      if (FAILED(hr)) {
        return hr;
      }
      textureSets_.Clear();
    }
    hr = textureSets_.Add(binding, &textures);
    if (FAILED(hr)) {
      return hr;
    }
  }
  const CommandBatch::DrawSlot slot = batch_.AddDraw();
  std::memcpy(slot.Constants, &constants_, sizeof(constants_));

  VkCommandBuffer commands = batch_.Record();
  const uint64_t batch = batch_.Number();
  for (VulkanTexture* texture : textures_) {
    (texture != nullptr ? texture->Image() : unbound_)
        .Transition(commands, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    if (texture != nullptr) {
      texture->lastUse = batch;
    }
  }
  target.Transition(commands, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);

  const VkExtent2D extent = target.Extent();
  VkRenderPassBeginInfo begin{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
  begin.renderPass = renderPass;
  begin.framebuffer = target.TargetFramebuffer();
  begin.renderArea = {{0, 0}, extent};
  vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
  vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
  const VkDescriptorSet sets[] = {batch_.ConstantsSet(), textures};
  vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelines_.Layout(), 0, 2,
                          sets, 1, &slot.DynamicOffset);
  const VkBuffer vertices = stream_->Get();
  const VkDeviceSize offset = streamOffset_;
  vkCmdBindVertexBuffers(commands, 0, 1, &vertices, &offset);
  const VkViewport viewport{0.0f, 0.0f, float(extent.width), float(extent.height), 0.0f, 1.0f};
  vkCmdSetViewport(commands, 0, 1, &viewport);
  const VkRect2D scissor{{0, 0}, extent};
  vkCmdSetScissor(commands, 0, 1, &scissor);
  const float scale[2] = {2.0f / float(extent.width), 2.0f / float(extent.height)};
  vkCmdPushConstants(commands, pipelines_.Layout(), VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(scale),
                     scale);
  vkCmdDraw(commands, vertexCount, 1, startVertex, 0);
  vkCmdEndRenderPass(commands);

  renderTarget_->lastUse = batch;
  stream_->lastUse = batch;
  shader_->lastUse = batch;
  return D3D_OK;
}

HRESULT VulkanDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                    IDirect3DSurface9* destination, const POINT* destPoint) {
  VulkanTexture* from = TextureOf(source, this);
  VulkanTexture* to = TextureOf(destination, this);
  if (from == nullptr || to == nullptr || !from->InSystemMemory() || to->InSystemMemory() ||
      !SameShape(from->Desc(), to->Desc()) || sourceRect != nullptr ||
      (destPoint != nullptr && (destPoint->x != 0 || destPoint->y != 0))) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::UpdateSurface); FAILED(fault)) {
    return fault;
  }
  VkCommandBuffer commands = batch_.Record();
  DeviceImage& image = to->Image();
  image.Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  const VkBufferImageCopy copy = WholeImage(image.Extent());
  vkCmdCopyBufferToImage(commands, from->Memory(), image.Get(),
                         VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
  from->lastUse = to->lastUse = batch_.Number();
  return D3D_OK;
}

HRESULT VulkanDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                          IDirect3DSurface9* destination) {
  VulkanTexture* from = TextureOf(renderTarget, this);
  VulkanTexture* to = TextureOf(destination, this);
  if (from == nullptr || to == nullptr || (from->Desc().Usage & D3DUSAGE_RENDERTARGET) == 0 ||
      !to->InSystemMemory() || !SameShape(from->Desc(), to->Desc())) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::GetRenderTargetData); FAILED(fault)) {
    return fault;
  }
  VkCommandBuffer commands = batch_.Record();
  DeviceImage& image = from->Image();
  image.Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
  const VkBufferImageCopy copy = WholeImage(image.Extent());
  vkCmdCopyImageToBuffer(commands, image.Get(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, to->Memory(),
                         1, &copy);
  VkBufferMemoryBarrier toHost{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
  toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
  toHost.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  toHost.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  toHost.buffer = to->Memory();
  toHost.size = VK_WHOLE_SIZE;
  vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 0,
                       nullptr, 1, &toHost, 0, nullptr);
  return batch_.SubmitAndWait();
}
