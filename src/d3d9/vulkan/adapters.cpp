#include "d3d9/vulkan/adapters.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "d3d9/d3d9.h"

namespace {

// Sampler stages 0 to 2t of the kernels with the largest temporal radius, t = 3.
constexpr uint32_t kSampledImagesNeeded = 7;

D3DADAPTERKIND KindOf(VkPhysicalDeviceType type) {
  switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
      return D3DADAPTERKIND::Discrete;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
      return D3DADAPTERKIND::Integrated;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
      return D3DADAPTERKIND::Virtual;
    case VK_PHYSICAL_DEVICE_TYPE_CPU:
      return D3DADAPTERKIND::Cpu;
    default:
      return D3DADAPTERKIND::Other;
  }
}

// What the device lacks, in words; empty when it has everything.
std::string Lacks(VkPhysicalDevice device, const VkPhysicalDeviceProperties& properties,
                  bool hasGraphicsQueue) {
  std::vector<std::string> missing;
  if (properties.apiVersion < VK_API_VERSION_1_1) {
    missing.push_back("Vulkan 1.1");
  }
  if (!hasGraphicsQueue) {
    missing.push_back("a graphics queue");
  }
  struct Need {
    VkFormat Format;
    VkFormatFeatureFlags Features;
    const char* Name;
    const char* As;
  };
  const VkFormatFeatureFlags sampled =
      VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_TRANSFER_DST_BIT;
  const VkFormatFeatureFlags target =
      VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT | VK_FORMAT_FEATURE_TRANSFER_SRC_BIT;
  const Need needs[] = {
      {VK_FORMAT_R16_UNORM, sampled, "R16_UNORM", "sampled image"},
      {VK_FORMAT_R16G16_UNORM, sampled, "R16G16_UNORM", "sampled image"},
      {VK_FORMAT_R16G16B16A16_UNORM, sampled, "R16G16B16A16_UNORM", "sampled image"},
      {VK_FORMAT_R16G16B16A16_UNORM, target, "R16G16B16A16_UNORM", "colour attachment"},
  };
  for (const Need& need : needs) {
    VkFormatProperties format;
    vkGetPhysicalDeviceFormatProperties(device, need.Format, &format);
    if ((format.optimalTilingFeatures & need.Features) != need.Features) {
      missing.push_back(std::string(need.Name) + " as " + need.As);
    }
  }
  const VkPhysicalDeviceLimits& limits = properties.limits;
  if (std::min(limits.maxPerStageDescriptorSampledImages, limits.maxPerStageDescriptorSamplers) <
      kSampledImagesNeeded) {
    missing.push_back(std::to_string(kSampledImagesNeeded) + " sampled images per stage");
  }
  std::string text;
  for (const std::string& item : missing) {
    text += (text.empty() ? "lacks " : ", ") + item;
  }
  return text;
}

}  // namespace

AdapterSurvey SurveyAdapters(VkInstance instance) {
  uint32_t count = 0;
  vkEnumeratePhysicalDevices(instance, &count, nullptr);
  std::vector<VkPhysicalDevice> devices(count);
  vkEnumeratePhysicalDevices(instance, &count, devices.data());

  AdapterSurvey survey;
  for (VkPhysicalDevice device : devices) {
    VkPhysicalDeviceIDProperties ids{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ID_PROPERTIES};
    VkPhysicalDeviceProperties2 properties{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    properties.pNext = &ids;
    vkGetPhysicalDeviceProperties2(device, &properties);
    const VkPhysicalDeviceProperties& basic = properties.properties;

    uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(device, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(device, &familyCount, families.data());
    auto graphics = std::find_if(families.begin(), families.end(), [](const auto& family) {
      return (family.queueFlags & VK_QUEUE_GRAPHICS_BIT) != 0;
    });

    std::string reason = Lacks(device, basic, graphics != families.end());
    if (!reason.empty()) {
      survey.LeftOut.push_back({basic.deviceName, reason});
      continue;
    }
    Adapter adapter{device, static_cast<uint32_t>(graphics - families.begin()), {}};
    adapter.Identifier.Description = basic.deviceName;
    adapter.Identifier.VendorId = basic.vendorID;
    adapter.Identifier.DeviceId = basic.deviceID;
    std::memcpy(adapter.Identifier.DeviceIdentifier.data(), ids.deviceUUID, VK_UUID_SIZE);
    adapter.Identifier.Kind = KindOf(basic.deviceType);
    survey.Adapters.push_back(adapter);
  }
  std::stable_sort(
      survey.Adapters.begin(), survey.Adapters.end(),
      [](const Adapter& a, const Adapter& b) { return a.Identifier.Kind < b.Identifier.Kind; });
  return survey;
}
