// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/adapters.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "d3d9/d3d9.h"

namespace {

// The sampled images the widest pixel shader binds at once, one per sampler stage it
// reads; an adapter that offers fewer per stage is left out.
constexpr uint32_t kSampledImagesNeeded = 7;

// The kind is also the key SurveyAdapters sorts by, so changing this mapping changes adapter
// indices.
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
  // Every shortfall is collected rather than stopping at the first, so the user sees the full list
  // for a device.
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
  // Sampled textures must also accept transfers in, and render targets must also allow transfers
  // out.
  const VkFormatFeatureFlags sampled =
      VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_TRANSFER_DST_BIT;
  const VkFormatFeatureFlags target =
      VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT | VK_FORMAT_FEATURE_TRANSFER_SRC_BIT;
  // The first three rows cover the formats with 1, 2 and 4 samples to a texel. The four-sample
  // format appears again as a target, so the message can name which use is missing.
  const Need needs[] = {
      {VK_FORMAT_R16_UNORM, sampled, "R16_UNORM", "sampled image"},
      {VK_FORMAT_R16G16_UNORM, sampled, "R16G16_UNORM", "sampled image"},
      {VK_FORMAT_R16G16B16A16_UNORM, sampled, "R16G16B16A16_UNORM", "sampled image"},
      {VK_FORMAT_R16G16B16A16_UNORM, target, "R16G16B16A16_UNORM", "colour attachment"},
  };
  for (const Need& need : needs) {
    VkFormatProperties format;
    vkGetPhysicalDeviceFormatProperties(device, need.Format, &format);
    // All the requested bits must be present; testing for a nonzero result would accept a format
    // with only some of them.
    if ((format.optimalTilingFeatures & need.Features) != need.Features) {
      missing.push_back(std::string(need.Name) + " as " + need.As);
    }
  }
  const VkPhysicalDeviceLimits& limits = properties.limits;
  // Each stage needs an image and a sampler, so the smaller limit decides: 16 images with 5
  // samplers counts as 5 and falls short of 7.
  if (std::min(limits.maxPerStageDescriptorSampledImages, limits.maxPerStageDescriptorSamplers) <
      kSampledImagesNeeded) {
    missing.push_back(std::to_string(kSampledImagesNeeded) + " sampled images per stage");
  }
  std::string text;
  for (const std::string& item : missing) {
    // Two missing items read "lacks Vulkan 1.1, a graphics queue"; with none the text stays empty,
    // which the caller takes as usable.
    text += (text.empty() ? "lacks " : ", ") + item;
  }
  return text;
}

// The first call gets the count and the second fills the array. Converting to string_view makes
// the comparison one of text, not of addresses.
bool HasExtension(VkPhysicalDevice device, std::string_view name) {
  uint32_t count = 0;
  vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> extensions(count);
  vkEnumerateDeviceExtensionProperties(device, nullptr, &count, extensions.data());
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](const VkExtensionProperties& e) { return e.extensionName == name; });
}

bool HasPageableMemory(VkPhysicalDevice device) {
  // The extension needs VK_EXT_memory_priority.
  if (!HasExtension(device, VK_EXT_PAGEABLE_DEVICE_LOCAL_MEMORY_EXTENSION_NAME) ||
      !HasExtension(device, VK_EXT_MEMORY_PRIORITY_EXTENSION_NAME)) {
    return false;
  }
  // Listing the extension is not enough, as the driver reports the feature itself separately. Zero
  // initialisation leaves it false unless the driver sets it. The query is core from Vulkan 1.1,
  // which SurveyAdapters has checked through Lacks by then.
  VkPhysicalDevicePageableDeviceLocalMemoryFeaturesEXT pageable{
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PAGEABLE_DEVICE_LOCAL_MEMORY_FEATURES_EXT};
  VkPhysicalDeviceFeatures2 features{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
  features.pNext = &pageable;
  vkGetPhysicalDeviceFeatures2(device, &features);
  return pageable.pageableDeviceLocalMemory == VK_TRUE;
}

// Unpacks the API version layout: 0x403000 reads as "1.3.0".
std::string VersionText(uint32_t version) {
  return std::to_string(VK_API_VERSION_MAJOR(version)) + "." +
         std::to_string(VK_API_VERSION_MINOR(version)) + "." +
         std::to_string(VK_API_VERSION_PATCH(version));
}

// The driver's own version text when it has one; else its version number, which NVIDIA
// packs in its own way and other drivers as API versions are packed.
std::string DriverVersionText(const VkPhysicalDeviceProperties& properties,
                              const VkPhysicalDeviceDriverPropertiesKHR& driver) {
  // Also empty when SurveyAdapters did not chain the driver structure, because it starts zeroed.
  if (driver.driverInfo[0] != '\0') {
    return driver.driverInfo;
  }
  const uint32_t v = properties.driverVersion;
  constexpr uint32_t kNvidia = 0x10DE;
  if (properties.vendorID == kNvidia) {
    return std::to_string(v >> 22) + "." + std::to_string((v >> 14) & 0xFF) + "." +
           std::to_string((v >> 6) & 0xFF) + "." + std::to_string(v & 0x3F);
  }
  return VersionText(v);
}

// Names the host clock that the device's timestamps can be calibrated against; an empty string
// means none was found, whatever the cause.
std::string HostClockOf(VkInstance instance, VkPhysicalDevice device) {
  if (!HasExtension(device, VK_EXT_CALIBRATED_TIMESTAMPS_EXTENSION_NAME)) {
    return {};
  }
  // An extension function has to be fetched through the instance, and the pointer may be null, so
  // it is tested before the first call.
  const auto domainsOf = reinterpret_cast<PFN_vkGetPhysicalDeviceCalibrateableTimeDomainsEXT>(
      vkGetInstanceProcAddr(instance, "vkGetPhysicalDeviceCalibrateableTimeDomainsEXT"));
  uint32_t count = 0;
  if (!domainsOf || domainsOf(device, &count, nullptr) != VK_SUCCESS) {
    return {};
  }
  std::vector<VkTimeDomainEXT> domains(count);
  // VK_INCOMPLETE is not VK_SUCCESS either, so a list that grew between the two calls also gives
  // an empty result.
  if (domainsOf(device, &count, domains.data()) != VK_SUCCESS) {
    return {};
  }
  const auto has = [&](VkTimeDomainEXT domain) {
    return std::find(domains.begin(), domains.end(), domain) != domains.end();
  };
  // Both domains are needed, since calibration relates a reading of the one to a reading of the
  // other.
  return has(VK_TIME_DOMAIN_DEVICE_EXT) && has(VK_TIME_DOMAIN_CLOCK_MONOTONIC_EXT)
             ? "CLOCK_MONOTONIC"
             : "";
}

}  // namespace

// Sorts each physical device into Adapters or, with the reason in words, into LeftOut. The
// instance must not be null; Direct3D9 skips the survey in that case. If the driver lists nothing,
// both lists come back empty, which Direct3D9 turns into its own message.
AdapterSurvey SurveyAdapters(VkInstance instance) {
  uint32_t count = 0;
  vkEnumeratePhysicalDevices(instance, &count, nullptr);
  std::vector<VkPhysicalDevice> devices(count);
  vkEnumeratePhysicalDevices(instance, &count, devices.data());

  AdapterSurvey survey;
  for (VkPhysicalDevice device : devices) {
    VkPhysicalDeviceIDProperties ids{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ID_PROPERTIES};
    VkPhysicalDeviceDriverPropertiesKHR driver{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES_KHR};
    VkPhysicalDeviceProperties2 properties{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    properties.pNext = &ids;
    // The driver structure is chained only where its extension exists; otherwise it stays zeroed,
    // which leaves the driver name empty and makes DriverVersionText fall back to the number.
    if (HasExtension(device, VK_KHR_DRIVER_PROPERTIES_EXTENSION_NAME)) {
      ids.pNext = &driver;
    }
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
    // Lacks reports a missing graphics queue, so graphics points at a real family here. Its
    // distance from the start is the queue family index: the first family with graphics wins.
    Adapter adapter{device,
                    static_cast<uint32_t>(graphics - families.begin()),
                    graphics->timestampValidBits,
                    HasPageableMemory(device),
                    {}};
    adapter.Identifier.Description = basic.deviceName;
    adapter.Identifier.VendorId = basic.vendorID;
    adapter.Identifier.DeviceId = basic.deviceID;
    // The destination must hold at least VK_UUID_SIZE bytes.
    std::memcpy(adapter.Identifier.DeviceIdentifier.data(), ids.deviceUUID, VK_UUID_SIZE);
    adapter.Identifier.Kind = KindOf(basic.deviceType);
    adapter.Identifier.Driver = driver.driverName;
    adapter.Identifier.DriverVersion = DriverVersionText(basic, driver);
    adapter.Identifier.ApiVersion = VersionText(basic.apiVersion);
    adapter.Identifier.HostClock = HostClockOf(instance, device);
    survey.Adapters.push_back(adapter);
  }
  // Direct3D9 places the CPU device by searching for the first kind above Processor, so this order
  // must hold. A stable sort keeps the driver's own order among adapters of one kind.
  std::stable_sort(
      survey.Adapters.begin(), survey.Adapters.end(),
      [](const Adapter& a, const Adapter& b) { return a.Identifier.Kind < b.Identifier.Kind; });
  return survey;
}
