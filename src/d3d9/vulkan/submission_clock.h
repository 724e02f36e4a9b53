// SPDX-License-Identifier: Apache-2.0
// The device's own time for one submission: a timestamp written before its first command,
// one wherever the kind of work changes (uploads, draws, read-backs), and one after its last,
// read once it has run. Only while the clock runs: a GPU writes timestamps for nothing, but
// lavapipe waits for its whole pipeline at each one, which bench_pass_cost shows on small
// frames. Where the queue has no timestamps, every submission goes untimed.
#pragma once

#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <optional>

#include "d3d9/d3d9_types.h"
#include "d3d9/vulkan/vk_handle.h"

enum class DevicePhase : std::uint8_t { Upload, Draw, ReadBack };

class SubmissionClock {
 public:
  // validBits: the queue family's timestampValidBits (0: no timestamps); period: the
  // device's nanoseconds per tick.
  HRESULT Create(VkDevice device, uint32_t validBits, float period);

  // From the next command buffer on, timestamps are written, or no longer.
  void Run(bool running) { running_ = running; }
  // At the start of a command buffer, outside any render pass.
  void Start(VkCommandBuffer commands);
  // Before the commands of a piece of work, outside any render pass: the time from here on
  // is the phase's.
  void Mark(VkCommandBuffer commands, DevicePhase phase);
  // After its last command.
  void Stop(VkCommandBuffer commands);

  struct Times {
    std::uint64_t Nanoseconds = 0;                    // of the whole submission
    std::array<std::uint64_t, 3> PhaseNanoseconds{};  // by DevicePhase
  };
  // Once the submission has run: its device time, or none when it was not timed.
  std::optional<Times> Read();

 private:
  // A frame changes phase twice; past the last query, the phase last marked keeps the time.
  static constexpr uint32_t kQueries = 8;

  VkDevice device_ = VK_NULL_HANDLE;
  QueryPool queries_;
  std::uint64_t mask_ = 0;
  double period_ = 0.0;
  bool running_ = false;
  bool started_ = false;  // the command buffer recorded has a start timestamp
  // Query k opens the time of phases_[k]; marks_ are written, the start's included.
  std::array<DevicePhase, kQueries> phases_{};
  uint32_t marks_ = 0;
  bool marked_ = false;  // phases_[0] is set
};
