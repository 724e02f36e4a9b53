// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/instance.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";

// The sink pointer is the pUserData set in Instance::Create: the address of the instance's own
// sink_. Each message is handed to it as plain text, without severity or type.
VKAPI_ATTR VkBool32 VKAPI_CALL OnMessage(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                         VkDebugUtilsMessageTypeFlagsEXT,
                                         const VkDebugUtilsMessengerCallbackDataEXT* data,
                                         void* sink) {
  (*static_cast<D3DVALIDATIONSINK*>(sink))(data->pMessage);
  // VK_FALSE lets the Vulkan call that raised the message carry on; VK_TRUE would make it fail.
  return VK_FALSE;
}

// Whether the loader, a driver or an implicit layer offers the instance extension `name`.
bool HasExtension(const char* name) {
  // The usual pair of calls: the first, with no array, gives the count, and the second fills an
  // array of that size. With a count of zero the loop has nothing to compare and the answer is
  // false.
  uint32_t count = 0;
  vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> extensions(count);
  vkEnumerateInstanceExtensionProperties(nullptr, &count, extensions.data());
  for (const VkExtensionProperties& extension : extensions) {
    if (std::strcmp(extension.extensionName, name) == 0) {
      return true;
    }
  }
  return false;
}

// Asked before the layer is enabled, because vkCreateInstance fails outright when it is given the
// name of a layer that is not installed.
bool HasLayer(const char* name) {
  uint32_t count = 0;
  vkEnumerateInstanceLayerProperties(&count, nullptr);
  std::vector<VkLayerProperties> layers(count);
  vkEnumerateInstanceLayerProperties(&count, layers.data());
  for (const VkLayerProperties& layer : layers) {
    if (std::strcmp(layer.layerName, name) == 0) {
      return true;
    }
  }
  return false;
}

// Why vkCreateInstance failed, in words for the user.
std::string CreationFailure(VkResult result) {
  // The two driver failures get wording of their own; other codes are shown as their number, so
  // VK_ERROR_OUT_OF_HOST_MEMORY reads "VkResult -1".
  switch (result) {
    case VK_ERROR_INCOMPATIBLE_DRIVER:
      // What the loader answers when it finds no driver, or none that makes an instance.
      return "no Vulkan driver makes an instance (VK_ERROR_INCOMPATIBLE_DRIVER); Debian: "
             "apt-get install mesa-vulkan-drivers";
    case VK_ERROR_INITIALIZATION_FAILED:
      return "the Vulkan driver failed to make an instance (VK_ERROR_INITIALIZATION_FAILED)";
    default:
      return "the Vulkan instance could not be made (VkResult " + std::to_string(result) + ")";
  }
}

}  // namespace

// Makes no Vulkan call: the handles stay null until Create fills them in, so the destructor can
// run on an object that Create gave up on.
Instance::Instance(std::unique_ptr<VulkanLoader> loader, D3DVALIDATIONSINK validationSink)
    : loader_(std::move(loader)), sink_(std::move(validationSink)) {}

// Opens the loader first, since every Vulkan command used below is a pointer that opening it sets.
// Then it settles whether validation can run, makes the instance, and last fetches the extension
// commands, which need a live instance.
std::unique_ptr<Instance> Instance::Create(D3DVALIDATIONSINK validationSink, std::string& why) {
  std::unique_ptr<VulkanLoader> loader = VulkanLoader::Open(why);
  if (!loader) {
    return nullptr;
  }
  // Made before the VkInstance so that sink_ already has its final address for the messenger, and
  // so that an early return releases the loader through the destructor. The constructor is
  // private, which rules out std::make_unique.
  std::unique_ptr<Instance> result(new Instance(std::move(loader), std::move(validationSink)));
  bool validation = static_cast<bool>(result->sink_);
  if (validation && !HasLayer(kValidationLayer)) {
    // A missing layer is not a failure: the sink is told once and the instance is made without
    // validation.
    result->sink_(
        "the layer VK_LAYER_KHRONOS_validation is not installed "
        "(Debian: apt-get install vulkan-validationlayers); running without it");
    validation = false;
  }

  VkApplicationInfo application{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  application.pApplicationName = "Taluvic";
  // Version 1.1 makes commands such as vkGetPhysicalDeviceProperties2 and
  // vkGetPhysicalDeviceFeatures2 core, so no extension has to be enabled for them.
  application.apiVersion = VK_API_VERSION_1_1;

  // Chained into the instance's creation too, so that what the layer finds at
  // vkDestroyInstance (objects left alive) reaches the sink.
  VkDebugUtilsMessengerCreateInfoEXT messenger{
      VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
  messenger.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                              VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
  messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                          VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                          VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
  messenger.pfnUserCallback = OnMessage;
  // This address stays good when the unique_ptr is moved to the caller, because the Instance
  // itself stays where it is on the heap.
  messenger.pUserData = &result->sink_;

  // The validation layer offers the extension itself; without it the loader or a driver may.
  const char* extension = VK_EXT_DEBUG_UTILS_EXTENSION_NAME;
  const bool debugUtils = validation || HasExtension(extension);
  VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  info.pApplicationInfo = &application;
  if (debugUtils) {
    // info points at locals of this function, which is enough because vkCreateInstance reads them
    // only during the call.
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = &extension;
  }
  if (validation) {
    info.pNext = &messenger;
    info.enabledLayerCount = 1;
    info.ppEnabledLayerNames = &kValidationLayer;
  }
  if (const VkResult created = vkCreateInstance(&info, nullptr, &result->instance_);
      created != VK_SUCCESS) {
    why = CreationFailure(created);
    return nullptr;
  }
  if (debugUtils) {
    // An extension command has to be looked up through the instance, and only where the extension
    // was enabled; otherwise the pointer stays null, which ObjectNamer passes on.
    result->setObjectName_ = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
        vkGetInstanceProcAddr(result->instance_, "vkSetDebugUtilsObjectNameEXT"));
  }
  // The messenger chained into the creation info covers only vkCreateInstance and
  // vkDestroyInstance. This one, made from the same settings, reports everything between them.
  if (validation) {
    auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(result->instance_, "vkCreateDebugUtilsMessengerEXT"));
    create(result->instance_, &messenger, nullptr, &result->messenger_);
  }
  return result;
}

// The messenger is a child of the instance and so goes first. Both handles are tested because
// Create may have stopped before making them. The members are destroyed after this body, so the
// loader's commands and the sink still work during both calls.
Instance::~Instance() {
  if (messenger_ != VK_NULL_HANDLE) {
    auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance_, "vkDestroyDebugUtilsMessengerEXT"));
    destroy(instance_, messenger_, nullptr);
  }
  if (instance_ != VK_NULL_HANDLE) {
    vkDestroyInstance(instance_, nullptr);
  }
}
