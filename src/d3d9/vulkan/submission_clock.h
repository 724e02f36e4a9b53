// SPDX-License-Identifier: Apache-2.0
// The device's own time for one submission: a timestamp written before its first command
// and one after its last, read once it has run. Only while the clock runs: a GPU writes
// timestamps for nothing, but lavapipe waits for its whole pipeline at each one, which
// bench_pass_cost shows on small frames. Where the queue has no timestamps, every
// submission goes untimed.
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

  // From the next command buffer on, timestamps are written, or no longer.
  void Run(bool running) { running_ = running; }
  // At the start of a command buffer, outside any render pass.
  void Start(VkCommandBuffer commands);
  // After its last command.
  void Stop(VkCommandBuffer commands);
  // Once the submission has run: its device time, or none when it was not timed.
  std::optional<std::uint64_t> Read();

 private:
  VkDevice device_ = VK_NULL_HANDLE;
  QueryPool queries_;
  std::uint64_t mask_ = 0;
  double period_ = 0.0;
  bool running_ = false;
  bool started_ = false;  // the command buffer recorded has a start timestamp
};
