// SPDX-License-Identifier: Apache-2.0
// The device's own time for one submission: a timestamp written before its first command
// and one after its last, read once it has run. Where the queue has no timestamps, the
// clock is off and every submission goes untimed.
#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <optional>

#include "d3d9/d3d9_types.h"
#include "d3d9/vulkan/vk_handle.h"

class SubmissionClock {
 public:
  // validBits: the queue family's timestampValidBits (0: no timestamps); period: the
  // device's nanoseconds per tick.
  HRESULT Create(VkDevice device, uint32_t validBits, float period);

  // At the start of a command buffer, outside any render pass.
  void Start(VkCommandBuffer commands);
  // After its last command.
  void Stop(VkCommandBuffer commands);
  // Once the submission has run: its device time, or none when the clock is off.
  std::optional<std::uint64_t> Nanoseconds() const;

 private:
  VkDevice device_ = VK_NULL_HANDLE;
  QueryPool queries_;
  std::uint64_t mask_ = 0;
  double period_ = 0.0;
};
