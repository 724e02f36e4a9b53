// SPDX-License-Identifier: Apache-2.0
#include "bare_vulkan_pass.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/kernel_names.h"
#include "d3d9/texel_formats.h"
#include "d3d9/vulkan/formats.h"
#include "kernels/shipped_kernels.h"
#include "seeded_frames.h"

namespace {

// Runs one kernel draw per call straight against Vulkan and reads its result back. The constructor
// makes every object once, in an order the later steps rely on, and ends by moving the images into
// the layouts that Frame takes as its starting point. Frame then uploads one frame, draws, copies
// the target out and waits on the fence, so a single command buffer, fence and target serve all
// frames. As each call uploads only its newest frame, calls should come with consecutive frame
// numbers, and the first 2t draws still read some slots that hold the zeros of setup.
constexpr uint32_t kQuadVertexShader[] = {
#include "quad.vert.inc"
};

// Anything but VK_SUCCESS ends the program, positive status codes included. std::exit does not
// unwind the stack, so a failure in the constructor leaves the objects made so far to the end of
// the process. Some callers pass a fixed error code to report a failed search of their own.
void Check(VkResult result, const char* what) {
  if (result != VK_SUCCESS) {
    std::fprintf(stderr, "bare Vulkan pass: %s failed (VkResult %d)\n", what, result);
    std::exit(1);
  }
}

// A barrier for the one mip level and one layer that the images here have. `done` names the writes
// to make available and `next` the accesses that must see them; 0 leaves just the layout change
// and the order of execution. Both family indices are ignored because one queue does all the work,
// so ownership never moves.
VkImageMemoryBarrier ImageBarrier(VkImage image, VkImageLayout from, VkImageLayout to,
                                  VkAccessFlags done, VkAccessFlags next) {
  VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
  barrier.srcAccessMask = done;
  barrier.dstAccessMask = next;
  barrier.oldLayout = from;
  barrier.newLayout = to;
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = image;
  barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  return barrier;
}

// The buffer's row length and image height stay 0, which tells Vulkan that the texels are tightly
// packed. That agrees with the buffer sizes worked out in the constructor: 720x480 at 4 bytes a
// texel is 1,382,400 bytes with no row padding.
VkBufferImageCopy WholeImage(VkExtent2D extent) {
  VkBufferImageCopy copy{};
  copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  copy.imageExtent = {extent.width, extent.height, 1};
  return copy;
}

// Corners are in pixels of the target, not in clip space. The layout of four floats, 16 bytes,
// must stay in step with the stride and the attribute format that MakePipeline declares.
struct QuadVertex {
  float X, Y, Z, Rhw;
};

}  // namespace

// The order of the steps matters: the helpers read device_ and memoryTypes_, the descriptors need
// the frame views, and the pipeline needs the set layouts and the render pass. With temporal 1
// there are 3 slots, with temporal 3 there are 7.
BareVulkanPass::BareVulkanPass(const std::array<std::uint8_t, 16>& deviceUuid,
                               const TTestInfo& test, int32_t frameWidth, int32_t frameHeight,
                               int32_t radius, int32_t temporal)
    : temporal_(temporal), slots_(2 * temporal + 1) {
  std::string noLoader;
  loader_ = VulkanLoader::Open(noLoader);
  if (!loader_) {
    std::fprintf(stderr, "bare Vulkan pass: %s\n", noLoader.c_str());
    std::exit(1);
  }
  VkApplicationInfo application{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  // PickDevice calls vkGetPhysicalDeviceProperties2 and reads the device UUID, both of which are
  // core from Vulkan 1.1 on.
  application.apiVersion = VK_API_VERSION_1_1;
  VkInstanceCreateInfo instanceInfo{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  instanceInfo.pApplicationInfo = &application;
  Check(vkCreateInstance(&instanceInfo, nullptr, &instance_.Handle), "vkCreateInstance");
  // Sets physical_ and queueFamily_, which the queue and device creation below read.
  PickDevice(deviceUuid);
  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
  queueInfo.queueFamilyIndex = queueFamily_;
  queueInfo.queueCount = 1;
  queueInfo.pQueuePriorities = &priority;
  VkDeviceCreateInfo deviceInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
  deviceInfo.queueCreateInfoCount = 1;
  deviceInfo.pQueueCreateInfos = &queueInfo;
  VkDevice device;
  Check(vkCreateDevice(physical_, &deviceInfo, nullptr, &device), "vkCreateDevice");
  device_ = LogicalDevice(device);
  vkGetDeviceQueue(device, queueFamily_, 0, &queue_);
  // Must be filled before the first buffer or image is made, since Allocate searches this table.
  vkGetPhysicalDeviceMemoryProperties(physical_, &memoryTypes_);

  const FormatInfo in = *LookUpFormat(test.InputFormat);
  const FormatInfo out = *LookUpFormat(test.OutputFormat);
  inputFormat_ = in.Format;
  outputFormat_ = out.Format;
  const TTextureSize inputSize = InputSize(test, frameWidth, frameHeight);
  const TTextureSize outputSize = OutputSize(test, frameWidth, frameHeight);
  input_ = {static_cast<uint32_t>(inputSize.Width), static_cast<uint32_t>(inputSize.Height)};
  output_ = {static_cast<uint32_t>(outputSize.Width), static_cast<uint32_t>(outputSize.Height)};
  // Widening the first factor makes the whole product 64-bit, so a large frame cannot wrap around
  // in 32 bits.
  frameBytes_ = VkDeviceSize{input_.width} * input_.height * BytesPerTexel(test.InputFormat);
  targetBytes_ = VkDeviceSize{output_.width} * output_.height * BytesPerTexel(test.OutputFormat);

  // There are as many contents as slots, and Frame picks among them by frame number. Each copy
  // takes frameBytes_, so a seeded frame must hold at least that many bytes.
  for (int32_t content = 0; content < slots_; ++content) {
    const reference::Frame frame =
        SeededFrame(inputSize, SamplesPerTexel(test.InputFormat), content);
    staging_.push_back(MakeHostBuffer(frameBytes_, VK_BUFFER_USAGE_TRANSFER_SRC_BIT));
    std::memcpy(staging_.back().Data, frame.Samples.data(), frameBytes_);
  }
  readback_ = MakeHostBuffer(targetBytes_, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
  const float w = static_cast<float>(output_.width);
  const float h = static_cast<float>(output_.height);
  // Top left, top right, bottom left, bottom right: as a triangle strip this gives two triangles
  // that share a diagonal and together cover the target from 0 to w and 0 to h.
  const QuadVertex quad[4] = {{0, 0, 0, 1}, {w, 0, 0, 1}, {0, h, 0, 1}, {w, h, 0, 1}};
  vertices_ = MakeHostBuffer(sizeof(quad), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
  std::memcpy(vertices_.Data, quad, sizeof(quad));

  for (int32_t slot = 0; slot < slots_; ++slot) {
    // The transfer usage serves both the upload in Frame and the clear in SetLayouts.
    frames_.push_back(MakeImage(
        inputFormat_, VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT, input_));
    VkImageViewCreateInfo viewInfo{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    viewInfo.image = frames_.back().Handle.Get();
    viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    viewInfo.format = inputFormat_;
    // The format's channel mapping is applied when the kernel samples. The target's view below
    // leaves the mapping at identity, as Vulkan demands of a framebuffer attachment.
    viewInfo.components = in.Sampled;
    viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkImageView view;
    Check(vkCreateImageView(device, &viewInfo, nullptr, &view), "vkCreateImageView");
    frames_.back().View = ImageView(device, view);
  }

  // The quad covers the whole target, so its old contents are not loaded.
  VkAttachmentDescription attachment{};
  attachment.format = outputFormat_;
  attachment.samples = VK_SAMPLE_COUNT_1_BIT;
  attachment.loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
  // Both layouts are the same, so the render pass makes no transition itself. The barriers in
  // Frame bring the target into this layout before the pass and out of it afterwards.
  attachment.initialLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  attachment.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  VkAttachmentReference reference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
  VkSubpassDescription subpass{};
  subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
  subpass.colorAttachmentCount = 1;
  subpass.pColorAttachments = &reference;
  VkRenderPassCreateInfo passInfo{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
  passInfo.attachmentCount = 1;
  passInfo.pAttachments = &attachment;
  passInfo.subpassCount = 1;
  passInfo.pSubpasses = &subpass;
  VkRenderPass renderPass;
  Check(vkCreateRenderPass(device, &passInfo, nullptr, &renderPass), "vkCreateRenderPass");
  renderPass_ = RenderPass(device, renderPass);

  target_ =
      MakeImage(outputFormat_,
                VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT, output_);
  VkImageViewCreateInfo viewInfo{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
  viewInfo.image = target_.Handle.Get();
  viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
  viewInfo.format = outputFormat_;
  viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  VkImageView view;
  Check(vkCreateImageView(device, &viewInfo, nullptr, &view), "vkCreateImageView");
  target_.View = ImageView(device, view);
  VkFramebufferCreateInfo framebufferInfo{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
  framebufferInfo.renderPass = renderPass;
  framebufferInfo.attachmentCount = 1;
  framebufferInfo.pAttachments = &view;
  framebufferInfo.width = output_.width;
  framebufferInfo.height = output_.height;
  framebufferInfo.layers = 1;
  VkFramebuffer framebuffer;
  Check(vkCreateFramebuffer(device, &framebufferInfo, nullptr, &framebuffer),
        "vkCreateFramebuffer");
  framebuffer_ = Framebuffer(device, framebuffer);

  TKernelConstants registers;
  // The registers depend on the mode, input size and radius, none of which changes during the life
  // of the object, so one fill serves every draw.
  FillConstants(registers, test.Mode, inputSize, radius, kHostH2, kHostOffset);
  // Has to follow the frame images, whose views it writes into the sets, and precede MakePipeline,
  // which takes the two set layouts made here.
  MakeDescriptors(registers);
  MakePipeline(test, radius);

  VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
  // Without this flag the command buffer could not be reset on its own, and it is reused for setup
  // and for each frame.
  poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  poolInfo.queueFamilyIndex = queueFamily_;
  VkCommandPool pool;
  Check(vkCreateCommandPool(device, &poolInfo, nullptr, &pool), "vkCreateCommandPool");
  commandPool_ = CommandPool(device, pool);
  VkCommandBufferAllocateInfo bufferInfo{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
  bufferInfo.commandPool = pool;
  bufferInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  bufferInfo.commandBufferCount = 1;
  Check(vkAllocateCommandBuffers(device, &bufferInfo, &commands_), "vkAllocateCommandBuffers");
  // No flags, so the fence starts unsignalled, as the first submit requires.
  VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
  VkFence fence;
  Check(vkCreateFence(device, &fenceInfo, nullptr, &fence), "vkCreateFence");
  fence_ = Fence(device, fence);
  // Comes last because it records into commands_, waits on fence_ and touches the frame images and
  // the target.
  SetLayouts();
}

// The members are destroyed right after this body, and the device must have stopped using them by
// then. The descriptor sets and the command buffer have no owner of their own: they go with their
// pools.
BareVulkanPass::~BareVulkanPass() {
  vkDeviceWaitIdle(device_.Get());
}

// Takes the device whose UUID equals the adapter's, with its first queue family that can do
// graphics. A graphics family can also do transfers, so that one queue is enough for the uploads,
// the draw and the read-back. A match without such a family is passed over and the search goes on.
void BareVulkanPass::PickDevice(const std::array<std::uint8_t, 16>& deviceUuid) {
  uint32_t count = 0;
  vkEnumeratePhysicalDevices(instance_.Handle, &count, nullptr);
  std::vector<VkPhysicalDevice> devices(count);
  vkEnumeratePhysicalDevices(instance_.Handle, &count, devices.data());
  for (VkPhysicalDevice device : devices) {
    VkPhysicalDeviceIDProperties ids{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ID_PROPERTIES};
    VkPhysicalDeviceProperties2 properties{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    // The UUID is not in the plain properties; the query fills `ids` through this chain.
    properties.pNext = &ids;
    vkGetPhysicalDeviceProperties2(device, &properties);
    if (std::memcmp(ids.deviceUUID, deviceUuid.data(), VK_UUID_SIZE) != 0) {
      continue;
    }
    uint32_t families = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(device, &families, nullptr);
    std::vector<VkQueueFamilyProperties> family(families);
    vkGetPhysicalDeviceQueueFamilyProperties(device, &families, family.data());
    for (uint32_t i = 0; i < families; ++i) {
      if ((family[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) != 0) {
        physical_ = device;
        queueFamily_ = i;
        return;
      }
    }
  }
  // Reached when there are no devices, no UUID matches, or the match has no graphics queue. The
  // fixed error code makes Check end the program.
  Check(VK_ERROR_INITIALIZATION_FAILED, "finding the adapter's device");
}

// Each buffer or image gets an allocation of its own and is bound at offset 0. The size comes from
// the requirements and not from the caller, as the driver may need more than the bytes asked for.
DeviceMemory BareVulkanPass::Allocate(const VkMemoryRequirements& requirements,
                                      VkMemoryPropertyFlags flags) {
  VkMemoryAllocateInfo allocation{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
  allocation.allocationSize = requirements.size;
  // One past the last valid index, which marks that no type has been found yet.
  allocation.memoryTypeIndex = memoryTypes_.memoryTypeCount;
  for (uint32_t i = 0; i < memoryTypes_.memoryTypeCount; ++i) {
    // Bit i of memoryTypeBits says whether type i suits the resource. Comparing with `flags` asks
    // for all the properties at once: host-visible (2) and host-coherent (4) make 6, and a type
    // with just 2 gives 2, not 6, and is skipped.
    if ((requirements.memoryTypeBits & (1u << i)) != 0 &&
        (memoryTypes_.memoryTypes[i].propertyFlags & flags) == flags) {
      allocation.memoryTypeIndex = i;
      break;
    }
  }
  if (allocation.memoryTypeIndex == memoryTypes_.memoryTypeCount) {
    Check(VK_ERROR_FEATURE_NOT_PRESENT, "finding a memory type");
  }
  VkDeviceMemory memory;
  Check(vkAllocateMemory(device_.Get(), &allocation, nullptr, &memory), "vkAllocateMemory");
  return DeviceMemory(device_.Get(), memory);
}

// Coherent memory lets the host write through Data without flushing and read without invalidating.
// The mapping lasts as long as the memory, since freeing memory also unmaps it. Callers must not
// write while the device may still be reading.
BareVulkanPass::HostMemory BareVulkanPass::MakeHostBuffer(VkDeviceSize size,
                                                          VkBufferUsageFlags usage) {
  VkDevice device = device_.Get();
  VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  info.size = size;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  VkBuffer buffer;
  Check(vkCreateBuffer(device, &info, nullptr, &buffer), "vkCreateBuffer");
  HostMemory result;
  result.Handle = Buffer(device, buffer);
  VkMemoryRequirements requirements;
  vkGetBufferMemoryRequirements(device, buffer, &requirements);
  result.Memory = Allocate(
      requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
  VkDeviceMemory memory = result.Memory.Get();
  Check(vkBindBufferMemory(device, buffer, memory, 0), "vkBindBufferMemory");
  Check(vkMapMemory(device, memory, 0, VK_WHOLE_SIZE, 0, &result.Data), "vkMapMemory");
  return result;
}

// The image starts in the undefined layout and without a view: the constructor makes the view and
// SetLayouts gives the first layout. Optimal tiling has no layout the host could write to, so
// texels go in and out through buffers.
BareVulkanPass::SlotImage BareVulkanPass::MakeImage(VkFormat format, VkImageUsageFlags usage,
                                                    VkExtent2D extent) {
  VkDevice device = device_.Get();
  VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
  info.imageType = VK_IMAGE_TYPE_2D;
  info.format = format;
  info.extent = {extent.width, extent.height, 1};
  info.mipLevels = 1;
  info.arrayLayers = 1;
  info.samples = VK_SAMPLE_COUNT_1_BIT;
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  VkImage image;
  Check(vkCreateImage(device, &info, nullptr, &image), "vkCreateImage");
  SlotImage result;
  result.Handle = Image(device, image);
  VkMemoryRequirements requirements;
  vkGetImageMemoryRequirements(device, image, &requirements);
  result.Memory = Allocate(requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
  Check(vkBindImageMemory(device, image, result.Memory.Get(), 0), "vkBindImageMemory");
  return result;
}

// Writes all the descriptors in advance: one set for the registers and one set for each rotation
// of the slots. Frame then only chooses a set, and no set is updated while the device might be
// using it.
void BareVulkanPass::MakeDescriptors(const TKernelConstants& registers) {
  VkDevice device = device_.Get();
  registers_ = MakeHostBuffer(sizeof(registers), VK_BUFFER_USAGE_STORAGE_BUFFER_BIT);
  std::memcpy(registers_.Data, &registers, sizeof(registers));

  VkSamplerCreateInfo samplerInfo{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
  // Nearest filtering hands the kernel unblended texels.
  samplerInfo.magFilter = VK_FILTER_NEAREST;
  samplerInfo.minFilter = VK_FILTER_NEAREST;
  samplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
  samplerInfo.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  samplerInfo.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  // Has no effect on the 2D images sampled here, which have no third coordinate.
  samplerInfo.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
  VkSampler sampler;
  Check(vkCreateSampler(device, &samplerInfo, nullptr, &sampler), "vkCreateSampler");
  clamp_ = Sampler(device, sampler);
  // The same description is used again with only the addressing changed: coordinates outside the
  // image now wrap around instead of stopping at the edge.
  samplerInfo.addressModeU = VK_SAMPLER_ADDRESS_MODE_REPEAT;
  samplerInfo.addressModeV = VK_SAMPLER_ADDRESS_MODE_REPEAT;
  Check(vkCreateSampler(device, &samplerInfo, nullptr, &sampler), "vkCreateSampler");
  wrap_ = Sampler(device, sampler);

  const VkDescriptorSetLayoutBinding registersBinding{0, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1,
                                                      VK_SHADER_STAGE_FRAGMENT_BIT, nullptr};
  VkDescriptorSetLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
  layoutInfo.bindingCount = 1;
  layoutInfo.pBindings = &registersBinding;
  VkDescriptorSetLayout layout;
  Check(vkCreateDescriptorSetLayout(device, &layoutInfo, nullptr, &layout),
        "vkCreateDescriptorSetLayout");
  registersLayout_ = DescriptorSetLayout(device, layout);
  // One binding per stage, numbered 0 to 2t, so the layout follows the temporal radius.
  std::vector<VkDescriptorSetLayoutBinding> stages;
  for (int32_t stage = 0; stage < slots_; ++stage) {
    stages.push_back({static_cast<uint32_t>(stage), VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1,
                      VK_SHADER_STAGE_FRAGMENT_BIT, nullptr});
  }
  layoutInfo.bindingCount = static_cast<uint32_t>(stages.size());
  layoutInfo.pBindings = stages.data();
  Check(vkCreateDescriptorSetLayout(device, &layoutInfo, nullptr, &layout),
        "vkCreateDescriptorSetLayout");
  framesLayout_ = DescriptorSetLayout(device, layout);

  // Each of the slots_ rotations binds slots_ images. With temporal 1 that is 3 x 3 = 9 image
  // descriptors, and 1 + 3 = 4 sets in the pool.
  const VkDescriptorPoolSize sizes[] = {
      {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1},
      {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, static_cast<uint32_t>(slots_ * slots_)}};
  VkDescriptorPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
  poolInfo.maxSets = static_cast<uint32_t>(1 + slots_);
  poolInfo.poolSizeCount = 2;
  poolInfo.pPoolSizes = sizes;
  VkDescriptorPool pool;
  Check(vkCreateDescriptorPool(device, &poolInfo, nullptr, &pool), "vkCreateDescriptorPool");
  descriptorPool_ = DescriptorPool(device, pool);

  // Every entry starts as the frames layout and the first is then replaced by the registers
  // layout, so the sets come back in the same order: registers first, then rotation 0, 1 and so
  // on.
  std::vector<VkDescriptorSetLayout> layouts(1 + slots_, framesLayout_.Get());
  layouts[0] = registersLayout_.Get();
  std::vector<VkDescriptorSet> sets(layouts.size());
  VkDescriptorSetAllocateInfo setInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
  setInfo.descriptorPool = pool;
  setInfo.descriptorSetCount = static_cast<uint32_t>(layouts.size());
  setInfo.pSetLayouts = layouts.data();
  Check(vkAllocateDescriptorSets(device, &setInfo, sets.data()), "vkAllocateDescriptorSets");
  registersSet_ = sets[0];
  rotations_.assign(sets.begin() + 1, sets.end());

  const VkDescriptorBufferInfo block{registers_.Handle.Get(), 0, VK_WHOLE_SIZE};
  VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
  write.dstSet = registersSet_;
  write.descriptorCount = 1;
  write.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
  write.pBufferInfo = &block;
  vkUpdateDescriptorSets(device, 1, &write, 0, nullptr);
  for (int32_t rotation = 0; rotation < slots_; ++rotation) {
    for (int32_t stage = 0; stage < slots_; ++stage) {
      // With 3 slots, rotation 2 binds slots 2, 0 and 1 to stages 0, 1 and 2. Stage 0 clamps at
      // the edges and the other stages wrap. The layout named here is a promise that Frame must
      // keep: each slot is back in it before the draw.
      const VkDescriptorImageInfo image{stage == 0 ? clamp_.Get() : wrap_.Get(),
                                        frames_[(rotation + stage) % slots_].View.Get(),
                                        VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
      write.dstSet = rotations_[rotation];
      write.dstBinding = static_cast<uint32_t>(stage);
      write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
      // The write structure is reused from the registers, so the buffer pointer is cleared as the
      // descriptor type changes.
      write.pBufferInfo = nullptr;
      write.pImageInfo = &image;
      vkUpdateDescriptorSets(device, 1, &write, 0, nullptr);
    }
  }
}

// Viewport, scissor and target format are fixed in the pipeline, with no dynamic state, so Frame
// needs to set none of them. A different target size would need a new pipeline.
void BareVulkanPass::MakePipeline(const TTestInfo& test, int32_t radius) {
  VkDevice device = device_.Get();
  // The order gives the set numbers: 0 for the registers, 1 for the frames. Frame binds its sets
  // in the same order.
  const VkDescriptorSetLayout sets[] = {registersLayout_.Get(), framesLayout_.Get()};
  // Room for two floats, 8 bytes, seen by the vertex stage only: the scale that Frame pushes.
  const VkPushConstantRange scale{VK_SHADER_STAGE_VERTEX_BIT, 0, 2 * sizeof(float)};
  VkPipelineLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
  layoutInfo.setLayoutCount = 2;
  layoutInfo.pSetLayouts = sets;
  layoutInfo.pushConstantRangeCount = 1;
  layoutInfo.pPushConstantRanges = &scale;
  VkPipelineLayout layout;
  Check(vkCreatePipelineLayout(device, &layoutInfo, nullptr, &layout), "vkCreatePipelineLayout");
  pipelineLayout_ = PipelineLayout(device, layout);

  // The temporal radius is part of the lookup because the kernel must sample as many stages as the
  // frames layout has.
  const KernelResource* kernel =
      FindResource(KernelName(test, radius, temporal_), kPixelShaderType);
  if (kernel == nullptr) {
    Check(VK_ERROR_INITIALIZATION_FAILED, "finding the kernel");
  }
  VkShaderModuleCreateInfo moduleInfo{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
  moduleInfo.codeSize = sizeof(kQuadVertexShader);
  moduleInfo.pCode = kQuadVertexShader;
  VkShaderModule module;
  Check(vkCreateShaderModule(device, &moduleInfo, nullptr, &module), "vkCreateShaderModule");
  vertexShader_ = ShaderModule(device, module);
  // Vulkan wants the size in bytes even though the code is passed as 32-bit words.
  moduleInfo.codeSize = kernel->Words.size_bytes();
  moduleInfo.pCode = kernel->Words.data();
  Check(vkCreateShaderModule(device, &moduleInfo, nullptr, &module), "vkCreateShaderModule");
  pixelShader_ = ShaderModule(device, module);

  VkPipelineShaderStageCreateInfo stages[2] = {
      {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO},
      {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO}};
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  stages[0].module = vertexShader_.Get();
  stages[0].pName = "main";
  stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
  stages[1].module = pixelShader_.Get();
  stages[1].pName = "main";
  const VkVertexInputBindingDescription binding{0, sizeof(QuadVertex), VK_VERTEX_INPUT_RATE_VERTEX};
  const VkVertexInputAttributeDescription position{0, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 0};
  VkPipelineVertexInputStateCreateInfo vertexInput{
      VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
  vertexInput.vertexBindingDescriptionCount = 1;
  vertexInput.pVertexBindingDescriptions = &binding;
  vertexInput.vertexAttributeDescriptionCount = 1;
  vertexInput.pVertexAttributeDescriptions = &position;
  VkPipelineInputAssemblyStateCreateInfo assembly{
      VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
  assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
  const VkViewport viewport{
      0.0f, 0.0f, static_cast<float>(output_.width), static_cast<float>(output_.height),
      0.0f, 1.0f};
  const VkRect2D scissor{{0, 0}, output_};
  VkPipelineViewportStateCreateInfo viewportState{
      VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
  viewportState.viewportCount = 1;
  viewportState.pViewports = &viewport;
  viewportState.scissorCount = 1;
  viewportState.pScissors = &scissor;
  VkPipelineRasterizationStateCreateInfo raster{
      VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
  raster.polygonMode = VK_POLYGON_MODE_FILL;
  // Without culling, the winding of the strip's two triangles does not matter.
  raster.cullMode = VK_CULL_MODE_NONE;
  raster.lineWidth = 1.0f;
  VkPipelineMultisampleStateCreateInfo multisample{
      VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
  multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
  VkPipelineColorBlendAttachmentState blendTarget{};
  // Blending stays off, so the kernel's output replaces the texel. The mask still has to be set:
  // left at 0, no channel would be written.
  blendTarget.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                               VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
  VkPipelineColorBlendStateCreateInfo blend{
      VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
  blend.attachmentCount = 1;
  blend.pAttachments = &blendTarget;

  // No depth or stencil state is given, as the render pass has no such attachment.
  VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
  info.stageCount = 2;
  info.pStages = stages;
  info.pVertexInputState = &vertexInput;
  info.pInputAssemblyState = &assembly;
  info.pViewportState = &viewportState;
  info.pRasterizationState = &raster;
  info.pMultisampleState = &multisample;
  info.pColorBlendState = &blend;
  info.layout = layout;
  info.renderPass = renderPass_.Get();
  VkPipeline pipeline;
  Check(vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline),
        "vkCreateGraphicsPipelines");
  pipeline_ = Pipeline(device, pipeline);
}

// Brings the images to the state in which each Frame call leaves them: slots readable by shaders,
// target as a transfer source. The first call can then use the same barriers as all later ones.
void BareVulkanPass::SetLayouts() {
  VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(commands_, &begin);
  std::vector<VkImageMemoryBarrier> barriers;
  for (const SlotImage& frame : frames_) {
    // Coming from the undefined layout discards any old contents, which is fine as the images have
    // none yet.
    barriers.push_back(ImageBarrier(frame.Handle.Get(), VK_IMAGE_LAYOUT_UNDEFINED,
                                    VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
                                    VK_ACCESS_TRANSFER_WRITE_BIT));
  }
  // Only the layout changes here, hence no access on either side. Frame makes the target writable
  // itself before its draw.
  barriers.push_back(ImageBarrier(target_.Handle.Get(), VK_IMAGE_LAYOUT_UNDEFINED,
                                  VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, 0, 0));
  vkCmdPipelineBarrier(commands_, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                       0, 0, nullptr, 0, nullptr, static_cast<uint32_t>(barriers.size()),
                       barriers.data());
  barriers.clear();
  const VkClearColorValue zero{};
  const VkImageSubresourceRange whole{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  // The first draws bind slots that no upload has reached yet. Clearing them gives those draws
  // defined texels.
  for (const SlotImage& frame : frames_) {
    vkCmdClearColorImage(commands_, frame.Handle.Get(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero,
                         1, &whole);
    barriers.push_back(ImageBarrier(frame.Handle.Get(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                    VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                                    VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT));
  }
  vkCmdPipelineBarrier(commands_, VK_PIPELINE_STAGE_TRANSFER_BIT,
                       VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr, 0, nullptr,
                       static_cast<uint32_t>(barriers.size()), barriers.data());
  vkEndCommandBuffer(commands_);
  VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &commands_;
  VkFence fence = fence_.Get();
  Check(vkQueueSubmit(queue_, 1, &submit, fence), "vkQueueSubmit");
  // Waiting here means that the command buffer and the fence are free again when Frame first uses
  // them.
  Check(vkWaitForFences(device_.Get(), 1, &fence, VK_TRUE, UINT64_MAX), "vkWaitForFences");
  vkResetFences(device_.Get(), 1, &fence);
  vkResetCommandBuffer(commands_, 0);
}

// The remainder in C++ takes the sign of the dividend, and frameNo - temporal_ is negative at the
// start of a run. With 3 slots, frame -1 gives -1, then 2, then slot 2; frame 4 gives 1, then 4,
// then slot 1.
int32_t BareVulkanPass::SlotOf(int32_t frameNo) const {
  return (frameNo % slots_ + slots_) % slots_;
}

// With temporal 1 and frameNo 5, frame 6 is uploaded into slot 0. The oldest frame, 4, is in slot
// 1, so rotation 1 binds slots 1, 2 and 0, that is frames 4, 5 and 6 in order. Skipping a frame
// number would leave an older frame in one of the slots.
void BareVulkanPass::Frame(int32_t frameNo) {
  // The newest frame goes into the slot of the oldest, which no draw reads any more.
  const int32_t newest = frameNo + temporal_;
  const HostMemory& staging = staging_[ContentIndex(newest, slots_)];
  // The previous call waited for the device, so nothing is reading this buffer now. The submit
  // below makes the host's write visible to the device without a barrier.
  TagFrame(staging.Data, newest);
  VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(commands_, &begin);

  const VkImage slot = frames_[SlotOf(newest)].Handle.Get();
  // The slot was only read before, so there are no writes to make available; the barrier orders
  // the upload after earlier shader reads and changes the layout.
  const VkImageMemoryBarrier toUpload =
      ImageBarrier(slot, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT);
  vkCmdPipelineBarrier(commands_, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                       VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 1, &toUpload);
  const VkBufferImageCopy upload = WholeImage(input_);
  vkCmdCopyBufferToImage(commands_, staging.Handle.Get(), slot,
                         VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &upload);
  // Only the slot just written needs a barrier, since the others stay readable from earlier
  // frames. The transfer stage as source covers both this upload and the last frame's copy out of
  // the target.
  const VkImageMemoryBarrier toDraw[] = {
      ImageBarrier(slot, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                   VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT,
                   VK_ACCESS_SHADER_READ_BIT),
      ImageBarrier(target_.Handle.Get(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                   VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, 0,
                   VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT)};
  vkCmdPipelineBarrier(
      commands_, VK_PIPELINE_STAGE_TRANSFER_BIT,
      VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, 0, 0,
      nullptr, 0, nullptr, 2, toDraw);

  VkRenderPassBeginInfo pass{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
  pass.renderPass = renderPass_.Get();
  pass.framebuffer = framebuffer_.Get();
  pass.renderArea = {{0, 0}, output_};
  vkCmdBeginRenderPass(commands_, &pass, VK_SUBPASS_CONTENTS_INLINE);
  vkCmdBindPipeline(commands_, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline_.Get());
  // The rotation is named by the slot of the oldest frame, which puts that frame on stage 0 and
  // the newest on stage 2t.
  const VkDescriptorSet sets[] = {registersSet_, rotations_[SlotOf(frameNo - temporal_)]};
  vkCmdBindDescriptorSets(commands_, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineLayout_.Get(), 0, 2,
                          sets, 0, nullptr);
  const VkBuffer vertices = vertices_.Handle.Get();
  const VkDeviceSize offset = 0;
  vkCmdBindVertexBuffers(commands_, 0, 1, &vertices, &offset);
  // Clip space is 2 units wide, so this turns pixels into its units: at a width of 720, x = 720
  // becomes 2. The values are pushed in each recording because a reset command buffer keeps no
  // state.
  const float scale[2] = {2.0f / static_cast<float>(output_.width),
                          2.0f / static_cast<float>(output_.height)};
  vkCmdPushConstants(commands_, pipelineLayout_.Get(), VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(scale),
                     scale);
  vkCmdDraw(commands_, 4, 1, 0, 0);
  vkCmdEndRenderPass(commands_);

  // The copy must see the finished draw. The layout reached here is also the one from which the
  // next call's barrier starts.
  const VkImageMemoryBarrier toCopy =
      ImageBarrier(target_.Handle.Get(), VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                   VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                   VK_ACCESS_TRANSFER_READ_BIT);
  vkCmdPipelineBarrier(commands_, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                       VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 1, &toCopy);
  const VkBufferImageCopy readback = WholeImage(output_);
  vkCmdCopyImageToBuffer(commands_, target_.Handle.Get(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                         readback_.Handle.Get(), 1, &readback);
  // Waiting on the fence does not by itself make the device's writes visible to the host, and
  // neither does coherent memory. This barrier does, so that the read below and Readback() see
  // this frame.
  VkBufferMemoryBarrier toHost{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
  toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
  toHost.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  toHost.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  toHost.buffer = readback_.Handle.Get();
  toHost.size = VK_WHOLE_SIZE;
  vkCmdPipelineBarrier(commands_, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 0,
                       nullptr, 1, &toHost, 0, nullptr);
  vkEndCommandBuffer(commands_);

  VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &commands_;
  VkFence fence = fence_.Get();
  Check(vkQueueSubmit(queue_, 1, &submit, fence), "vkQueueSubmit");
  // Waits without a time limit until the upload, draw and read-back are done. This is what allows
  // one command buffer and one set of resources to serve every frame.
  Check(vkWaitForFences(device_.Get(), 1, &fence, VK_TRUE, UINT64_MAX), "vkWaitForFences");
  // The fence must be unsignalled before the next submit, and the command buffer may be reset only
  // once the device is done with it.
  vkResetFences(device_.Get(), 1, &fence);
  vkResetCommandBuffer(commands_, 0);

  // Reads 4 bytes, so the target has to hold at least that many. The sum is unsigned and simply
  // wraps on overflow.
  uint32_t word = 0;
  std::memcpy(&word, readback_.Data, sizeof(word));
  accumulator_ += word;
}
