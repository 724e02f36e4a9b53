// SPDX-License-Identifier: Apache-2.0
// Opens the Vulkan loader once for all its holders and sets the commands from it.
#include "d3d9/vulkan/loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace vulkan_commands {
#define TALUVIC_DEFINE_COMMAND(name) PFN_##name name = nullptr;
TALUVIC_VULKAN_COMMANDS(TALUVIC_DEFINE_COMMAND)
#undef TALUVIC_DEFINE_COMMAND
}  // namespace vulkan_commands

namespace {

// The commands are written only while nothing holds the loader, so no caller sees the
// write; the mutex orders a holder's last calls before the next opening's writes.
struct OpenLoader {
  std::mutex Mutex;
  void* Library = nullptr;
  int Holders = 0;
};

OpenLoader& TheLoader() {
  static OpenLoader loader;
  return loader;
}

// The loader exports every core command, as it does for programs linked with it, so each
// is found by name: the same functions, whichever instance or device they are called on.
// The name of the first command the library lacks; empty when it has them all.
std::string SetCommands(void* library) {
#define TALUVIC_SET_COMMAND(name)                                              \
  vulkan_commands::name = reinterpret_cast<PFN_##name>(dlsym(library, #name)); \
  if (vulkan_commands::name == nullptr) {                                      \
    return #name;                                                              \
  }
  TALUVIC_VULKAN_COMMANDS(TALUVIC_SET_COMMAND)
#undef TALUVIC_SET_COMMAND
  return {};
}

}  // namespace

std::unique_ptr<VulkanLoader> VulkanLoader::Open(std::string& why) {
  OpenLoader& loader = TheLoader();
  std::lock_guard lock(loader.Mutex);
  if (loader.Holders == 0) {
    const char* name = std::getenv("TALUVIC_TEST_VULKAN_LOADER");
    void* library = dlopen(name != nullptr ? name : "libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      why = std::string("the Vulkan loader cannot be opened (") + dlerror() +
            "); Debian: apt-get install libvulkan1 mesa-vulkan-drivers";
      return nullptr;
    }
    if (const std::string missing = SetCommands(library); !missing.empty()) {
      dlclose(library);
      why = "the Vulkan loader lacks " + missing;
      return nullptr;
    }
    loader.Library = library;
  }
  std::unique_ptr<VulkanLoader> hold(new VulkanLoader);
  ++loader.Holders;
  return hold;
}

VulkanLoader::~VulkanLoader() {
  OpenLoader& loader = TheLoader();
  std::lock_guard lock(loader.Mutex);
  if (--loader.Holders == 0) {
    dlclose(loader.Library);
    loader.Library = nullptr;
  }
}
