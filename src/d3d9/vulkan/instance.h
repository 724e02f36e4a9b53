// The Vulkan instance, with the validation layer and its messenger when asked for.
#pragma once

#include <vulkan/vulkan.h>

#include <memory>

#include "d3d9/d3d9.h"

class Instance {
 public:
  // Null sink: no validation. Null result when no instance can be made.
  static std::unique_ptr<Instance> Create(D3DVALIDATIONSINK validationSink);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  VkInstance Get() const { return instance_; }

 private:
  explicit Instance(D3DVALIDATIONSINK validationSink);

  // Declared first so it outlives the instance and the messenger that call it.
  D3DVALIDATIONSINK sink_;
  VkInstance instance_ = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
};
