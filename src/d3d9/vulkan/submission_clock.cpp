// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/submission_clock.h"

#include <cmath>
#include <utility>

#include "d3d9/d3d9.h"
#include "d3d9/vulkan/result_codes.h"

// Times a command buffer with GPU timestamps and splits the total by phase. The order is Start,
// any number of Marks, Stop, then Read once the device has finished. With no valid bits no pool is
// made, so Start leaves started_ false and the other calls do nothing.
HRESULT SubmissionClock::Create(VkDevice device, uint32_t validBits, float period) {
  device_ = device;
  if (validBits == 0) {
    return D3D_OK;
  }
  VkQueryPoolCreateInfo info{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
  info.queryType = VK_QUERY_TYPE_TIMESTAMP;
  // One more than the phases, for the closing timestamp.
  info.queryCount = kQueries + 1;
  VkQueryPool pool;
  const VkResult result = vkCreateQueryPool(device, &info, nullptr, &pool);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  queries_ = QueryPool(device, pool);
  // Shifting by 64 would be undefined, so full-width counters get all ones directly.
  mask_ = validBits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << validBits) - 1;
  period_ = period;
  return D3D_OK;
}

void SubmissionClock::Start(VkCommandBuffer commands) {
  started_ = running_ && queries_;
  marks_ = 1;
  marked_ = false;
  if (started_) {
    vkCmdResetQueryPool(commands, queries_.Get(), 0, kQueries + 1);
    vkCmdWriteTimestamp(commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, queries_.Get(), 0);
  }
}

void SubmissionClock::Mark(VkCommandBuffer commands, DevicePhase phase) {
  if (!started_) {
    return;
  }
  // The first mark writes no timestamp: time since Start counts towards its phase.
  if (!marked_) {
    phases_[0] = phase;
    marked_ = true;
    return;
  }
  // With 8 timestamps written, slot 8 is left for Stop.
  if (phases_[marks_ - 1] == phase || marks_ == kQueries) {
    return;
  }
  // Written once everything before it has run: what follows is the new phase's.
  vkCmdWriteTimestamp(commands, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, queries_.Get(), marks_);
  phases_[marks_] = phase;
  ++marks_;
}

void SubmissionClock::Stop(VkCommandBuffer commands) {
  if (started_) {
    vkCmdWriteTimestamp(commands, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, queries_.Get(), marks_);
  }
}

std::optional<SubmissionClock::Times> SubmissionClock::Read() {
  // Clearing started_ lets each recording be read once.
  if (!std::exchange(started_, false)) {
    return std::nullopt;
  }
  std::array<std::uint64_t, kQueries + 1> ticks{};
  if (vkGetQueryPoolResults(device_, queries_.Get(), 0, marks_ + 1, sizeof ticks, ticks.data(),
                            sizeof ticks[0], VK_QUERY_RESULT_64_BIT) != VK_SUCCESS) {
    return std::nullopt;
  }
  // The counter wraps at its valid bits.
  const auto nanoseconds = [&](std::uint64_t from, std::uint64_t to) {
    // Masking the difference survives one wrap: with 36 valid bits, from 2^36 - 10 to 5 is 15
    // ticks.
    return static_cast<std::uint64_t>(
        std::llround(static_cast<double>((to - from) & mask_) * period_));
  };
  Times times;
  times.Nanoseconds = nanoseconds(ticks[0], ticks[marks_]);
  if (marked_) {
    // A phase marked several times sums its intervals.
    for (uint32_t k = 0; k < marks_; ++k) {
      times.PhaseNanoseconds[static_cast<std::size_t>(phases_[k])] +=
          nanoseconds(ticks[k], ticks[k + 1]);
    }
  }
  return times;
}
