// SPDX-License-Identifier: Apache-2.0
// Which Vulkan devices can run the benchmark, in adapter order, and which cannot and why.
#pragma once

#include <vector>

#include "d3d9/d3d9_types.h"
#include "d3d9/vulkan/loader.h"

struct Adapter {
  VkPhysicalDevice Device;
  uint32_t QueueFamily;         // one with graphics
  uint32_t TimestampValidBits;  // of that family's timestamps; 0: it has none
  // VK_EXT_pageable_device_local_memory with its feature: the driver may move device
  // memory out of the GPU's own under pressure, as some GPUs' drivers want to be allowed.
  bool PageableMemory;
  D3DADAPTER_IDENTIFIER9 Identifier;
};

struct AdapterSurvey {
  std::vector<Adapter> Adapters;
  std::vector<D3DLEFTOUTADAPTER> LeftOut;
};

AdapterSurvey SurveyAdapters(VkInstance instance);
