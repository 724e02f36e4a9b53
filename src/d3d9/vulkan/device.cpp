// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

#include "d3d9/drawn_quad.h"
#include "d3d9/vulkan/pixel_shader.h"
#include "d3d9/vulkan/result_codes.h"
#include "d3d9/vulkan/texture.h"
#include "d3d9/vulkan/vertex_buffer.h"

namespace {

// Describes a copy between a buffer and the first level and layer of an image. The buffer row
// length and height stay 0, which tells Vulkan that the texels are tightly packed.
VkBufferImageCopy WholeImage(VkExtent2D extent) {
  VkBufferImageCopy copy{};
  copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  copy.imageExtent = {extent.width, extent.height, 1};
  return copy;
}

}  // namespace

VulkanDevice::VulkanDevice(ComPtr<IDirect3D9> direct3d, const Adapter& adapter, bool multithreaded,
                           PFN_vkSetDebugUtilsObjectNameEXT setObjectName, double slowdownShare)
    : DeviceCore(std::move(direct3d), multithreaded),
      adapter_(adapter),
      setObjectName_(setObjectName),
      slowdownShare_(slowdownShare) {}

// Construction only stores values, and Initialise does what can fail. On failure the ComPtr
// releases the partly built device, and *device is written only on success.
HRESULT VulkanDevice::Create(ComPtr<IDirect3D9> direct3d, const Adapter& adapter,
                             bool multithreaded, PFN_vkSetDebugUtilsObjectNameEXT setObjectName,
                             double slowdownShare, IDirect3DDevice9** device) {
  auto result = ComPtr<VulkanDevice>::Adopt(new (std::nothrow) VulkanDevice(
      std::move(direct3d), adapter, multithreaded, setObjectName, slowdownShare));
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

void VulkanDevice::NameObject(VkObjectType type, std::uint64_t handle,
                              const std::string& name) const {
  if (setObjectName_ == nullptr) {
    return;
  }
  VkDebugUtilsObjectNameInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT};
  info.objectType = type;
  info.objectHandle = handle;
  info.pObjectName = name.c_str();
  setObjectName_(device_.Get(), &info);
}

// Builds the members in order of need: the logical device first, then the memory allocator and
// pipelines, whose layouts the texture sets and the batch take, and last the unbound image, whose
// clearing already needs a working batch. Any failure returns at once and leaves the cleanup to
// the destructors.
HRESULT VulkanDevice::Initialise() {
  VkPhysicalDeviceMemoryProperties memoryTypes;
  vkGetPhysicalDeviceMemoryProperties(adapter_.Device, &memoryTypes);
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
  const char* const pageableExtensions[] = {VK_EXT_MEMORY_PRIORITY_EXTENSION_NAME,
                                            VK_EXT_PAGEABLE_DEVICE_LOCAL_MEMORY_EXTENSION_NAME};
  VkPhysicalDevicePageableDeviceLocalMemoryFeaturesEXT pageable{
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PAGEABLE_DEVICE_LOCAL_MEMORY_FEATURES_EXT};
  // An extension's feature has to be switched on through the pNext chain as well as by naming the
  // extension. The memory priority extension is listed because the pageable one depends on it.
  if (adapter_.PageableMemory) {
    pageable.pageableDeviceLocalMemory = VK_TRUE;
    info.pNext = &pageable;
    info.enabledExtensionCount = 2;
    info.ppEnabledExtensionNames = pageableExtensions;
  }
  VkDevice device;
  VkResult result = vkCreateDevice(adapter_.Device, &info, nullptr, &device);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  device_ = LogicalDevice(device);
  vkGetDeviceQueue(device, adapter_.QueueFamily, 0, &queue_);
  memory_.Create(device, memoryTypes, limits_.nonCoherentAtomSize);

  HRESULT hr = pipelines_.Create(device);
  if (FAILED(hr)) {
    return hr;
  }
  samplers_ = std::make_unique<SamplerCache>(device);
  hr = textureSets_.Create(device, pipelines_.TexturesLayout());
  if (FAILED(hr)) {
    return hr;
  }
  // The limit for storage buffers applies because the constants are bound as a dynamic storage
  // buffer; it sets the spacing of the draws' slots.
  hr = batch_.Create(device, queue_, adapter_.QueueFamily, memory_,
                     limits_.minStorageBufferOffsetAlignment, sizeof(ShaderConstants),
                     pipelines_.ConstantsLayout());
  if (FAILED(hr)) {
    return hr;
  }
  hr = batch_.CreateClock(adapter_.TimestampValidBits, limits_.timestampPeriod);
  if (FAILED(hr)) {
    return hr;
  }
  const FormatInfo black = *LookUpFormat(D3DFMT_A16B16G16R16);
  hr =
      unbound_.Create(device, memory_, black, 1, 1,
                      VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT, VK_NULL_HANDLE);
  if (FAILED(hr)) {
    return hr;
  }
  return ClearUnbound();
}

// A copy, not a clear: some GPUs clear images outside a render pass slowly.
HRESULT VulkanDevice::ClearUnbound() {
  HostBuffer black;
  HRESULT hr =
      black.Create(device_.Get(), memory_, 8, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, MemoryUse::Staging);
  if (FAILED(hr)) {
    return hr;
  }
  // Eight bytes are one texel of unbound_: four channels of 16 bits each.
  std::memset(black.Data(), 0, 8);
  // Flushed before the submission so that the device sees the zeros even in memory that is not
  // host coherent.
  black.Memory().Flush();
  VkCommandBuffer commands = batch_.Record(DevicePhase::Upload);
  LayoutBarriers barriers;
  unbound_.Transition(barriers, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  barriers.Record(commands);
  const VkBufferImageCopy copy = WholeImage({1, 1});
  vkCmdCopyBufferToImage(commands, black.Get(), unbound_.Get(),
                         VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
  // Leaves the image in the layout draws sample it in, so their later Transition calls on it add
  // no barrier.
  unbound_.Transition(barriers, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
  barriers.Record(commands);
  // The staging buffer goes when this returns.
  return batch_.SubmitAndWait();
}

VulkanDevice::~VulkanDevice() {
  // Every object of the device is gone (each holds a reference); what may be left is
  // recorded work.
  if (device_.Get() != VK_NULL_HANDLE) {
    // The members are destroyed after this body, so recorded and running work has to end here. The
    // handle is null when vkCreateDevice failed, and then there is nothing to wait for.
    batch_.SubmitAndWait();
    vkDeviceWaitIdle(device_.Get());
  }
}

// Only the current batch can be pending, because each submission is waited for: if lastUse is 7
// and the batch number is now 8, that work has finished and nothing is submitted.
HRESULT VulkanDevice::Settle(uint64_t lastUse) {
  return batch_.Pending(lastUse) ? batch_.SubmitAndWait() : D3D_OK;
}

void VulkanDevice::TimeSubmissions(bool on) {
  // The batch has no lock of its own, so calls that reach it from outside take the device's.
  auto lock = Lock();
  batch_.TimeSubmissions(on);
}

void VulkanDevice::GetSubmissionTimes(D3DSUBMISSIONTIMES* times) {
  auto lock = Lock();
  *times = batch_.TakeTimes();
}

void VulkanDevice::GetPhaseTimes(D3DPHASETIMES* times) {
  auto lock = Lock();
  *times = batch_.TakePhaseTimes();
}

HRESULT VulkanDevice::NewTexture(const D3DSURFACE_DESC& desc, IDirect3DTexture9** texture) {
  return VulkanTexture::Create(*this, desc, texture);
}

HRESULT VulkanDevice::NewVertexBuffer(UINT length, IDirect3DVertexBuffer9** buffer) {
  return VulkanVertexBuffer::Create(*this, length, buffer);
}

HRESULT VulkanDevice::NewPixelShader(const D3DPIXELSHADERCODE& code,
                                     IDirect3DPixelShader9** shader) {
  return VulkanPixelShader::Create(*this, code, shader);
}

// Everything that can fail or submit the batch comes before AddDraw, so an error never leaves a
// draw half recorded and the slot, the commands and the lastUse stamps all belong to the same
// batch. A render target, a shader and a stream must be bound, since they are dereferenced
// unchecked.
HRESULT VulkanDevice::Draw(UINT startVertex, UINT primitiveCount) {
  const BoundState& bound = Bound();
  auto& renderTarget = static_cast<VulkanTexture&>(*bound.RenderTarget);
  auto& shader = static_cast<VulkanPixelShader&>(*bound.Shader);
  auto& stream = static_cast<VulkanVertexBuffer&>(*bound.Stream);
  // Two triangles are the only count that can form a quad, so other draws skip the search and take
  // the general path that loads the target.
  const std::optional<DrawnQuad> quad =
      primitiveCount == 2 ? FindDrawnQuad(bound, startVertex) : std::nullopt;
  // A culled quad would write no texel, so it succeeds without recording anything or touching a
  // lastUse.
  if (quad && quad->Culled) {
    return D3D_OK;
  }
  // Has to come before AddDraw: with all 64 slots taken, the next one would lie past the end of
  // the constants buffer.
  if (batch_.Full()) {
    HRESULT hr = batch_.SubmitAndWait();
    if (FAILED(hr)) {
      return hr;
    }
  }
  DeviceImage& target = renderTarget.Image();
  VkPipeline pipeline;
  HRESULT hr = shader.PipelineFor(pipelines_, renderTarget.PixelFormat(), bound.Cull, &pipeline);
  if (FAILED(hr)) {
    return hr;
  }
  // A quad writes every texel of its rectangle: the render pass covers that rectangle
  // alone and need not load it, and the rest of the target keeps what it holds (a check
  // of a run's output draws and reads back blocks of the target). Any other shape loads
  // the whole target.
  const VkExtent2D extent = target.Extent();
  VkRect2D area{{0, 0}, extent};
  if (quad) {
    const TargetRect& rect = quad->Rect;
    area = {{rect.Left, rect.Top},
            {static_cast<uint32_t>(rect.Right - rect.Left),
             static_cast<uint32_t>(rect.Bottom - rect.Top)}};
  }
  VkRenderPass renderPass;
  hr = pipelines_.RenderPassFor(renderTarget.PixelFormat(),
                                quad ? VK_ATTACHMENT_LOAD_OP_DONT_CARE : VK_ATTACHMENT_LOAD_OP_LOAD,
                                &renderPass);
  if (FAILED(hr)) {
    return hr;
  }
  TextureBinding binding;
  // Every stage gets a sampler and a view, also those without a texture, so the set has no
  // unwritten descriptor whatever the shader reads.
  for (UINT stage = 0; stage < D3DMAXSAMPLERSTAGES; ++stage) {
    hr = samplers_->Get(bound.Samplers[stage], &binding[stage].Sampler);
    if (FAILED(hr)) {
      return hr;
    }
    binding[stage].View = StageImage(stage).SampledView();
  }
  VkDescriptorSet textures;
  if (!textureSets_.Find(binding, &textures)) {
    // A set bound by recorded work must not be written, so a full cache waits for that work.
    if (textureSets_.Full()) {
      hr = batch_.SubmitAndWait();
      if (FAILED(hr)) {
        return hr;
      }
      textureSets_.Clear();
    }
    textureSets_.Add(binding, &textures);
  }
  // Taken only after the last possible SubmitAndWait above, which would set the slot count back to
  // 0 and let a later draw overwrite these constants.
  const CommandBatch::DrawSlot slot = batch_.AddDraw();
  // A copy, because the draw runs later: constants set after this call must not change draws
  // already recorded.
  std::memcpy(slot.Constants, &bound.Constants, sizeof(bound.Constants));

  VkCommandBuffer commands = batch_.Record(DevicePhase::Draw);
  const uint64_t batch = batch_.Number();
  LayoutBarriers barriers;
  for (UINT stage = 0; stage < D3DMAXSAMPLERSTAGES; ++stage) {
    StageImage(stage).Transition(barriers, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    // Stamped even where unbound_ stands in for a texture not written yet; at worst that causes a
    // submission earlier than needed.
    if (TextureCore* texture = bound.Textures[stage]) {
      texture->lastUse = batch;
    }
  }
  target.Transition(barriers, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
  // Recorded before the render pass begins, because images cannot change layout by such barriers
  // inside one.
  barriers.Record(commands);

  VkRenderPassBeginInfo begin{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
  begin.renderPass = renderPass;
  // Vulkan treats render passes that differ only in load and store operations as compatible, so
  // one framebuffer per image does for both the loading and the non-loading pass.
  begin.framebuffer = target.TargetFramebuffer();
  begin.renderArea = area;
  vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
  vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
  const VkDescriptorSet sets[] = {batch_.ConstantsSet(), textures};
  // Set 0 holds the constants and set 1 the textures. The single dynamic offset belongs to set 0
  // and selects this draw's slot.
  vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelines_.Layout(), 0, 2,
                          sets, 1, &slot.DynamicOffset);
  const VkBuffer vertices = stream.Get();
  const VkDeviceSize offset = bound.StreamOffset;
  vkCmdBindVertexBuffers(commands, 0, 1, &vertices, &offset);
  const VkViewport viewport{0.0f, 0.0f, float(extent.width), float(extent.height), 0.0f, 1.0f};
  vkCmdSetViewport(commands, 0, 1, &viewport);
  vkCmdSetScissor(commands, 0, 1, &area);
  // Clip space is 2 units across, so this is the size of one texel in it: at a width of 800 it is
  // 0.0025, and 400 texels make 1.0.
  const float scale[2] = {2.0f / float(extent.width), 2.0f / float(extent.height)};
  vkCmdPushConstants(commands, pipelines_.Layout(), VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(scale),
                     scale);
  // Triangles that share edges need two vertices more than their number: 2 triangles take 4
  // vertices.
  vkCmdDraw(commands, primitiveCount + 2, 1, startVertex, 0);
  // The test slowdown: its share of the area's rows drawn once more, each texel to what it
  // holds already.
  if (const auto rows = static_cast<uint32_t>(std::lround(slowdownShare_ * area.extent.height));
      rows > 0) {
    // With a share of 0.25 and an area 1080 rows high, the top 270 rows are drawn again. The
    // minimum keeps a share above 1 inside the render area.
    const VkRect2D again{area.offset, {area.extent.width, std::min(rows, area.extent.height)}};
    vkCmdSetScissor(commands, 0, 1, &again);
    vkCmdDraw(commands, primitiveCount + 2, 1, startVertex, 0);
  }
  vkCmdEndRenderPass(commands);

  // These stamps let Settle run the batch before one of the objects is changed or released while
  // the recorded draw still needs it.
  renderTarget.lastUse = batch;
  stream.lastUse = batch;
  shader.lastUse = batch;
  return D3D_OK;
}

// Draw asks twice for each stage, once for the view and once for the layout change, so the answer
// must stay the same between the two calls or the set would name an image that was never moved to
// the sampled layout.
DeviceImage& VulkanDevice::StageImage(UINT stage) {
  TextureCore* texture = Bound().Textures[stage];
  if (texture == nullptr) {
    return unbound_;
  }
  DeviceImage& image = static_cast<VulkanTexture*>(texture)->Image();
  return image.Unwritten() ? unbound_ : image;
}

HRESULT VulkanDevice::Upload(TextureCore& from, TextureCore& to) {
  const HostBuffer& source = static_cast<VulkanTexture&>(from).Memory();
  // Makes the host's writes visible to the device before the batch that reads them is submitted.
  source.Memory().Flush();
  VkCommandBuffer commands = batch_.Record(DevicePhase::Upload);
  DeviceImage& image = static_cast<VulkanTexture&>(to).Image();
  LayoutBarriers barriers;
  image.Transition(barriers, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  barriers.Record(commands);
  const VkBufferImageCopy copy = WholeImage(image.Extent());
  vkCmdCopyBufferToImage(commands, source.Get(), image.Get(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                         1, &copy);
  // Both sides are stamped because the copy has only been recorded: the source memory must keep
  // its contents until the batch runs, just as the destination image must stay alive.
  from.lastUse = to.lastUse = batch_.Number();
  return D3D_OK;
}

// Only records the copy. Unlike Upload it stamps no lastUse, so the caller has to run the batch,
// as Finish does, before it reads the destination memory.
HRESULT VulkanDevice::ReadBack(TextureCore& from, TextureCore& to) {
  VkCommandBuffer commands = batch_.Record(DevicePhase::ReadBack);
  DeviceImage& image = static_cast<VulkanTexture&>(from).Image();
  const VkBuffer memory = static_cast<VulkanTexture&>(to).Memory().Get();
  LayoutBarriers barriers;
  image.Transition(barriers, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
  barriers.Record(commands);
  const VkBufferImageCopy copy = WholeImage(image.Extent());
  vkCmdCopyImageToBuffer(commands, image.Get(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, memory, 1,
                         &copy);
  // Waiting for the fence does not by itself make device writes visible to the host; this barrier
  // does, for the whole buffer.
  VkBufferMemoryBarrier toHost{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
  toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
  toHost.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  toHost.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  toHost.buffer = memory;
  toHost.size = VK_WHOLE_SIZE;
  vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 0,
                       nullptr, 1, &toHost, 0, nullptr);
  return D3D_OK;
}
