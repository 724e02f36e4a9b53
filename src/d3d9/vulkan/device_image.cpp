// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/device_image.h"

#include "d3d9/vulkan/memory.h"
#include "d3d9/vulkan/result_codes.h"

namespace {

// Makes a view of the image's only level and layer. An empty swizzle means identity, and *view is
// left alone on failure.
HRESULT CreateView(VkDevice device, VkImage image, VkFormat format, VkComponentMapping swizzle,
                   ImageView* view) {
  VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
  info.image = image;
  info.viewType = VK_IMAGE_VIEW_TYPE_2D;
  info.format = format;
  info.components = swizzle;
  info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  VkImageView handle;
  VkResult result = vkCreateImageView(device, &info, nullptr, &handle);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  *view = ImageView(device, handle);
  return D3D_OK;
}

// What the layer does with an image in each layout it uses.
struct LayoutUse {
  VkPipelineStageFlags Stage;
  VkAccessFlags Access;
};

// Gives the stage and accesses to wait for, or to hold back, on either side of a layout change.
// The default case serves a new image's undefined layout, which has no earlier use to wait for.
// Sampling is tied to the fragment stage, so reading images in another stage would need that stage
// added here.
LayoutUse UseOf(VkImageLayout layout) {
  switch (layout) {
    case VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL:
      return {VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT};
    case VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL:
      return {VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_READ_BIT};
    case VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL:
      return {VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT};
    case VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL:
      // Read too where a render pass loads the target.
      return {VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
              VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT};
    default:
      return {VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, 0};
  }
}

// Only writes have to be made available to later accesses; after a read, waiting for the stage is
// enough.
constexpr VkAccessFlags kWrites =
    VK_ACCESS_TRANSFER_WRITE_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;

}  // namespace

// One pipeline barrier command takes a single pair of stage masks, so the stages of all collected
// barriers are merged. Each image may then wait for a little more than it needs, in exchange for
// one command.
void LayoutBarriers::Add(const VkImageMemoryBarrier& barrier, VkPipelineStageFlags source,
                         VkPipelineStageFlags destination) {
  barriers_[count_++] = barrier;
  source_ |= source;
  destination_ |= destination;
}

void LayoutBarriers::Record(VkCommandBuffer commands) {
  // With nothing collected the stage masks are 0, which a plain pipeline barrier does not accept,
  // so the command is left out. Resetting the object afterwards lets callers collect a second
  // round with it.
  if (count_ > 0) {
    vkCmdPipelineBarrier(commands, source_, destination_, 0, 0, nullptr, 0, nullptr, count_,
                         barriers_.data());
  }
  *this = LayoutBarriers();
}

// Creates the image, binds its memory and only then makes the views, which need bound memory. With
// a null render pass the image can be sampled but has no target view or framebuffer. Whatever was
// made before a failure stays in the members and goes with them.
HRESULT DeviceImage::Create(VkDevice device, MemoryAllocator& memory, const FormatInfo& format,
                            UINT width, UINT height, VkImageUsageFlags usage,
                            VkRenderPass renderPass) {
  extent_ = {width, height};
  VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
  info.imageType = VK_IMAGE_TYPE_2D;
  info.format = format.Format;
  info.extent = {width, height, 1};
  info.mipLevels = 1;
  info.arrayLayers = 1;
  info.samples = VK_SAMPLE_COUNT_1_BIT;
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  VkImage image;
  VkResult result = vkCreateImage(device, &info, nullptr, &image);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  image_ = Image(device, image);
  VkMemoryRequirements requirements;
  vkGetImageMemoryRequirements(device, image, &requirements);
  HRESULT hr = memory.Allocate(requirements, MemoryUse::Device, &memory_);
  if (FAILED(hr)) {
    return hr;
  }
  // The offset is passed along because the allocation can be a part of a larger memory block.
  result = vkBindImageMemory(device, image, memory_.Memory(), memory_.Offset());
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  hr = CreateView(device, image, format.Format, format.Sampled, &sampledView_);
  // Also the successful end for images that are never drawn to: hr then holds the first view's
  // success.
  if (FAILED(hr) || renderPass == VK_NULL_HANDLE) {
    return hr;
  }
  // An attachment's view must not swizzle.
  hr = CreateView(device, image, format.Format, {}, &targetView_);
  if (FAILED(hr)) {
    return hr;
  }
  VkImageView attachment = targetView_.Get();
  VkFramebufferCreateInfo framebufferInfo{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
  framebufferInfo.renderPass = renderPass;
  framebufferInfo.attachmentCount = 1;
  framebufferInfo.pAttachments = &attachment;
  framebufferInfo.width = width;
  framebufferInfo.height = height;
  framebufferInfo.layers = 1;
  VkFramebuffer framebuffer;
  result = vkCreateFramebuffer(device, &framebufferInfo, nullptr, &framebuffer);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  framebuffer_ = Framebuffer(device, framebuffer);
  return D3D_OK;
}

// Adds the barrier that takes the image from its last recorded use to the next one. The caller has
// to record the barriers before the commands that rely on the new layout.
void DeviceImage::Transition(LayoutBarriers& barriers, VkImageLayout layout) {
  // Staying in a layout needs no barrier, except for transfer writes: two copies into the same
  // image would otherwise have no order between them, and the older data could win.
  if (layout == layout_ && layout != VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL) {
    return;
  }
  const LayoutUse before = UseOf(layout_);
  const LayoutUse after = UseOf(layout);
  VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
  // From colour attachment to sampling, this keeps the attachment write and drops the read; from
  // sampling to a copy, it comes to 0 and only the stages order the two.
  barrier.srcAccessMask = before.Access & kWrites;
  barrier.dstAccessMask = after.Access;
  barrier.oldLayout = layout_;
  barrier.newLayout = layout;
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = image_.Get();
  barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  barriers.Add(barrier, before.Stage, after.Stage);
  // Follows recording, not execution, so it is right only while command buffers run in the order
  // they were recorded.
  layout_ = layout;
}
