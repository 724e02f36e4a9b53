// SPDX-License-Identifier: Apache-2.0
// The commands recorded since the last submission, and the constant registers of their
// draws. Everything is made once and reused after each submission, so recording a frame
// makes no Vulkan object.
#pragma once

#include <vulkan/vulkan.h>

#include "d3d9/d3d9_types.h"
#include "d3d9/vulkan/memory.h"
#include "d3d9/vulkan/submission_clock.h"
#include "d3d9/vulkan/vk_handle.h"

class CommandBatch {
 public:
  // Draws one batch can hold; the device submits a full batch before the next draw.
  static constexpr uint32_t kDraws = 64;

  HRESULT Create(VkDevice device, VkQueue queue, uint32_t queueFamily, MemoryAllocator& memory,
                 VkDeviceSize constantsAlignment, VkDeviceSize constantsSize,
                 VkDescriptorSetLayout constantsLayout);
  // Makes the clock that times submissions while asked (SubmissionClock::Create's
  // arguments).
  HRESULT CreateClock(uint32_t timestampValidBits, float timestampPeriod);
  // From the next submission on, each is timed, or no longer.
  void TimeSubmissions(bool on) { clock_.Run(on); }

  // The command buffer, begun, for commands of the phase.
  VkCommandBuffer Record(DevicePhase phase);
  bool Full() const { return draws_ == kDraws; }
  // Space for one draw's constant registers: to fill, and to bind at DynamicOffset of
  // ConstantsSet.
  struct DrawSlot {
    void* Constants;
    uint32_t DynamicOffset;
  };
  DrawSlot AddDraw();
  VkDescriptorSet ConstantsSet() const { return constantsSet_; }

  // Objects used by recorded commands carry the number of the batch; they must not
  // change or go away while it is pending.
  uint64_t Number() const { return number_; }
  bool Pending(uint64_t batch) const { return recording_ && batch == number_; }
  // Runs what is recorded and waits for it; nothing is pending afterwards.
  HRESULT SubmitAndWait();
  // The device time of the submissions run since the last call.
  D3DSUBMISSIONTIMES TakeTimes();
  D3DPHASETIMES TakePhaseTimes();

 private:
  VkDevice device_ = VK_NULL_HANDLE;
  VkQueue queue_ = VK_NULL_HANDLE;
  CommandPool pool_;
  VkCommandBuffer commands_ = VK_NULL_HANDLE;
  Fence fence_;
  DescriptorPool constantsPool_;
  VkDescriptorSet constantsSet_ = VK_NULL_HANDLE;
  HostBuffer constants_;
  VkDeviceSize constantsStride_ = 0;
  uint32_t draws_ = 0;
  bool recording_ = false;
  uint64_t number_ = 1;
  SubmissionClock clock_;
  D3DSUBMISSIONTIMES times_{};
  D3DPHASETIMES phaseTimes_{};
};
