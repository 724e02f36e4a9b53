// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/submission_clock.h"

#include <cmath>
#include <utility>

#include "d3d9/d3d9.h"
#include "d3d9/vulkan/result_codes.h"

HRESULT SubmissionClock::Create(VkDevice device, uint32_t validBits, float period) {
  device_ = device;
  if (validBits == 0) {
    return D3D_OK;
  }
  VkQueryPoolCreateInfo info{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
  info.queryType = VK_QUERY_TYPE_TIMESTAMP;
  info.queryCount = 2;
  VkQueryPool pool;
  const VkResult result = vkCreateQueryPool(device, &info, nullptr, &pool);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  queries_ = QueryPool(device, pool);
  mask_ = validBits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << validBits) - 1;
  period_ = period;
  return D3D_OK;
}

void SubmissionClock::Start(VkCommandBuffer commands) {
  started_ = running_ && queries_;
  if (started_) {
    vkCmdResetQueryPool(commands, queries_.Get(), 0, 2);
    vkCmdWriteTimestamp(commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, queries_.Get(), 0);
  }
}

void SubmissionClock::Stop(VkCommandBuffer commands) {
  if (started_) {
    vkCmdWriteTimestamp(commands, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, queries_.Get(), 1);
  }
}

std::optional<std::uint64_t> SubmissionClock::Read() {
  if (!std::exchange(started_, false)) {
    return std::nullopt;
  }
  std::uint64_t ticks[2];
  if (vkGetQueryPoolResults(device_, queries_.Get(), 0, 2, sizeof ticks, ticks, sizeof ticks[0],
                            VK_QUERY_RESULT_64_BIT) != VK_SUCCESS) {
    return std::nullopt;
  }
  // The counter wraps at its valid bits.
  const std::uint64_t elapsed = (ticks[1] - ticks[0]) & mask_;
  return static_cast<std::uint64_t>(std::llround(static_cast<double>(elapsed) * period_));
}
