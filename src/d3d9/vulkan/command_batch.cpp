// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/command_batch.h"

#include <algorithm>
#include <cstdint>

#include "d3d9/d3d9.h"
#include "d3d9/vulkan/result_codes.h"

// Collects device commands in one reusable command buffer and runs them in a single blocking
// submission. Record begins the buffer on first use, AddDraw hands out slots of one shared
// constants buffer, and SubmitAndWait runs everything, adds up the clock's times and empties the
// batch. Create must succeed before anything else is called, and CreateClock comes after it
// because it uses device_. The batch number rises with each submission, which is how an object's
// recorded last use goes stale.
HRESULT CommandBatch::Create(VkDevice device, VkQueue queue, uint32_t queueFamily,
                             MemoryAllocator& memory, VkDeviceSize constantsAlignment,
                             VkDeviceSize constantsSize, VkDescriptorSetLayout constantsLayout) {
  device_ = device;
  queue_ = queue;

  VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
  // Its one command buffer is reset with the pool.
  poolInfo.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
  poolInfo.queueFamilyIndex = queueFamily;
  VkCommandPool pool;
  VkResult result = vkCreateCommandPool(device, &poolInfo, nullptr, &pool);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  pool_ = CommandPool(device, pool);
  VkCommandBufferAllocateInfo bufferInfo{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
  bufferInfo.commandPool = pool;
  bufferInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  bufferInfo.commandBufferCount = 1;
  result = vkAllocateCommandBuffers(device, &bufferInfo, &commands_);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
  VkFence fence;
  result = vkCreateFence(device, &fenceInfo, nullptr, &fence);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  fence_ = Fence(device, fence);

  // Dynamic offsets must be multiples of the device's alignment, so each slot is rounded up to
  // one: 100 bytes at an alignment of 64 become (100 + 63) / 64 * 64 = 128.
  constantsStride_ =
      (constantsSize + constantsAlignment - 1) / constantsAlignment * constantsAlignment;
  HRESULT hr = constants_.Create(device, memory, constantsStride_ * kDraws,
                                 VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, MemoryUse::Shared);
  if (FAILED(hr)) {
    return hr;
  }
  VkDescriptorPoolSize storage{VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC, 1};
  VkDescriptorPoolCreateInfo constantsInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
  constantsInfo.maxSets = 1;
  constantsInfo.poolSizeCount = 1;
  constantsInfo.pPoolSizes = &storage;
  VkDescriptorPool constantsPool;
  result = vkCreateDescriptorPool(device, &constantsInfo, nullptr, &constantsPool);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  constantsPool_ = DescriptorPool(device, constantsPool);
  VkDescriptorSetAllocateInfo setInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
  setInfo.descriptorPool = constantsPool;
  setInfo.descriptorSetCount = 1;
  setInfo.pSetLayouts = &constantsLayout;
  result = vkAllocateDescriptorSets(device, &setInfo, &constantsSet_);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  // The descriptor covers one slot from offset 0, and the dynamic offset given at bind time moves
  // it to the draw's own slot. One set, written once, therefore serves every draw.
  VkDescriptorBufferInfo block{constants_.Get(), 0, constantsSize};
  VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
  write.dstSet = constantsSet_;
  write.descriptorCount = 1;
  write.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC;
  write.pBufferInfo = &block;
  vkUpdateDescriptorSets(device, 1, &write, 0, nullptr);
  return D3D_OK;
}

HRESULT CommandBatch::CreateClock(uint32_t timestampValidBits, float timestampPeriod) {
  HRESULT hr = clock_.Create(device_, timestampValidBits, timestampPeriod);
  // Times count as measured only if the clock was made and the queue family has timestamps at all;
  // both results carry the same flag.
  times_.Timed = SUCCEEDED(hr) && timestampValidBits != 0;
  phaseTimes_.Timed = times_.Timed;
  return hr;
}

D3DSUBMISSIONTIMES CommandBatch::TakeTimes() {
  const D3DSUBMISSIONTIMES times = times_;
  // The sums start again from zero, but Timed stays, since it describes the device and not the
  // interval.
  times_ = {times.Timed, 0, 0, 0};
  return times;
}

D3DPHASETIMES CommandBatch::TakePhaseTimes() {
  const D3DPHASETIMES times = phaseTimes_;
  phaseTimes_ = {times.Timed, 0, 0, 0};
  return times;
}

VkCommandBuffer CommandBatch::Record(DevicePhase phase) {
  if (!recording_) {
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(commands_, &begin);
    clock_.Start(commands_);
    recording_ = true;
  }
  // Marked on every call, not just the first, so that the clock can assign the commands that
  // follow to their phase.
  clock_.Mark(commands_, phase);
  return commands_;
}

CommandBatch::DrawSlot CommandBatch::AddDraw() {
  // There is no check for a full batch here, so callers test Full first. With a stride of 128, the
  // third draw gets offset 256.
  const VkDeviceSize offset = constantsStride_ * draws_;
  ++draws_;
  return {static_cast<std::uint8_t*>(constants_.Data()) + offset, static_cast<uint32_t>(offset)};
}

HRESULT CommandBatch::SubmitAndWait() {
  if (!recording_) {
    return D3D_OK;
  }
  clock_.Stop(commands_);
  vkEndCommandBuffer(commands_);
  recording_ = false;
  VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &commands_;
  VkFence fence = fence_.Get();
  VkResult result = vkQueueSubmit(queue_, 1, &submit, fence);
  // The fence is waited for and reset only if the submission went through; otherwise nothing would
  // ever signal it and the wait would not end.
  if (result == VK_SUCCESS) {
    result = vkWaitForFences(device_, 1, &fence, VK_TRUE, UINT64_MAX);
    vkResetFences(device_, 1, &fence);
  }
  if (result == VK_SUCCESS) {
    // Read after the wait, when the device has finished writing its timestamps. Without a reading,
    // the sums stay as they are.
    if (const std::optional<SubmissionClock::Times> read = clock_.Read()) {
      ++times_.Submissions;
      times_.LastNanoseconds = read->Nanoseconds;
      times_.LongestNanoseconds = std::max(times_.LongestNanoseconds, read->Nanoseconds);
      using enum DevicePhase;
      phaseTimes_.UploadNanoseconds += read->PhaseNanoseconds[static_cast<int>(Upload)];
      phaseTimes_.DrawNanoseconds += read->PhaseNanoseconds[static_cast<int>(Draw)];
      phaseTimes_.ReadBackNanoseconds += read->PhaseNanoseconds[static_cast<int>(ReadBack)];
    }
  }
  // Done after a failure too, so the next Record always begins an empty buffer. The constants
  // slots can be handed out again because the device no longer reads them, and the new number
  // makes Pending false for everything used before.
  vkResetCommandPool(device_, pool_.Get(), 0);
  draws_ = 0;
  ++number_;
  return ToHresult(result);
}
