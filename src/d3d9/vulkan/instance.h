// SPDX-License-Identifier: Apache-2.0
// The Vulkan instance, with the validation layer and its messenger when asked for, and
// VK_EXT_debug_utils wherever it is offered, for the names of objects.
#pragma once

#include <memory>
#include <string>

#include "d3d9/d3d9.h"
#include "d3d9/vulkan/loader.h"

class Instance {
 public:
  // Null sink: no validation. Null result, with why in words for the user, when no
  // instance can be made: no loader, or no driver that makes one.
  static std::unique_ptr<Instance> Create(D3DVALIDATIONSINK validationSink, std::string& why);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  VkInstance Get() const { return instance_; }
  // Null where the instance has no VK_EXT_debug_utils.
  PFN_vkSetDebugUtilsObjectNameEXT ObjectNamer() const { return setObjectName_; }

 private:
  Instance(std::unique_ptr<VulkanLoader> loader, D3DVALIDATIONSINK validationSink);

  // Declared first so that they outlive the instance and the messenger that call them.
  std::unique_ptr<VulkanLoader> loader_;
  D3DVALIDATIONSINK sink_;
  VkInstance instance_ = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
  PFN_vkSetDebugUtilsObjectNameEXT setObjectName_ = nullptr;
};
