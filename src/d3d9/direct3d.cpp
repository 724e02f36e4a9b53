// SPDX-License-Identifier: Apache-2.0
#include "d3d9/direct3d.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "d3d9/com_ptr.h"
#include "d3d9/cpu/adapter.h"
#include "d3d9/test_slowdown.h"
#include "d3d9/vulkan/device.h"

// Offers one adapter list made of the surveyed Vulkan devices plus one CPU device, and creates
// devices on either kind. The constructor surveys the adapters once and fixes the CPU device's
// index; later calls translate a caller's index through VulkanAdapter, where null means the CPU
// device. Direct3DCreate9 builds the object from an Instance that may be null, and its
// one-argument form adds what the environment asks for. A fault planned there waits in fault_
// until CreateDevice first succeeds.
Direct3D9::Direct3D9(std::unique_ptr<Instance> instance, std::string noVulkanReason)
    : instance_(std::move(instance)),
      survey_(instance_ ? SurveyAdapters(instance_->Get()) : AdapterSurvey{}),
      noVulkanReason_(std::move(noVulkanReason)) {
  // When devices were listed but all left out, LeftOut carries their reasons, so this text is set
  // only when both lists are empty. A null instance keeps the reason passed in.
  if (instance_ && survey_.Adapters.empty() && survey_.LeftOut.empty()) {
    noVulkanReason_ = "the Vulkan driver lists no device";
  }
  // Relies on SurveyAdapters having sorted by Kind. Two adapters of kinds up to Processor followed
  // by one above it give index 2; with none above it, the CPU device comes last.
  const auto cpuImplementations = std::find_if(
      survey_.Adapters.begin(), survey_.Adapters.end(),
      [](const Adapter& adapter) { return adapter.Identifier.Kind > D3DADAPTERKIND::Processor; });
  cpuDevice_ = static_cast<UINT>(cpuImplementations - survey_.Adapters.begin());
}

// The index must be below GetAdapterCount(). With cpuDevice_ at 2 and three surveyed adapters, 0
// and 1 map to themselves, 2 gives null and 3 gives Adapters[2].
const Adapter* Direct3D9::VulkanAdapter(UINT adapter) const {
  if (adapter == cpuDevice_) {
    return nullptr;
  }
  return &survey_.Adapters[adapter < cpuDevice_ ? adapter : adapter - 1];
}

std::optional<double> Direct3D9::SlowdownPercent(UINT adapter) const {
  const std::optional<TestSlowdown> slowdown = TestSlowdownSetting();
  if (!slowdown || adapter != slowdown->Adapter.value_or(cpuDevice_)) {
    return std::nullopt;
  }
  return slowdown->Percent;
}

UINT Direct3D9::GetAdapterCount() {
  return static_cast<UINT>(survey_.Adapters.size()) + 1;
}

HRESULT Direct3D9::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) {
  if (adapter >= GetAdapterCount() || identifier == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  const Adapter* vulkan = VulkanAdapter(adapter);
  *identifier = vulkan != nullptr ? vulkan->Identifier : CpuAdapterIdentifier();
  // Set after the whole-struct assignment above, which would otherwise overwrite it.
  identifier->SlowdownPercent = SlowdownPercent(adapter);
  return D3D_OK;
}

std::vector<D3DLEFTOUTADAPTER> Direct3D9::GetLeftOutAdapters() {
  return survey_.LeftOut;
}

HRESULT Direct3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND, DWORD behaviorFlags,
                                D3DPRESENT_PARAMETERS*, IDirect3DDevice9** device) {
  if (adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL || device == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  const bool multithreaded = (behaviorFlags & D3DCREATE_MULTITHREADED) != 0;
  const Adapter* vulkan = VulkanAdapter(adapter);
  // A setting of 5 percent becomes a share of 0.05; no setting becomes 0.
  const double slowdownShare = SlowdownPercent(adapter).value_or(0.0) / 100.0;
  const HRESULT result =
      vulkan == nullptr
          ? CreateCpuDevice(ComPtr<IDirect3D9>(this), multithreaded, slowdownShare, device)
          : VulkanDevice::Create(ComPtr<IDirect3D9>(this), *vulkan, multithreaded,
                                 instance_->ObjectNamer(), slowdownShare, device);
  // A failed creation leaves the fault planned for the next attempt; after a success it is cleared
  // so that later devices do not get it too.
  if (SUCCEEDED(result) && fault_) {
    (*device)->InjectFault(fault_->Call, fault_->Nth, fault_->Code);
    fault_.reset();
  }
  return result;
}

IDirect3D9* Direct3DCreate9(UINT sdkVersion, D3DVALIDATIONSINK validationSink) {
  // The top bit of the version is ignored; the remaining bits must match exactly.
  if ((sdkVersion & ~0x80000000u) != D3D_SDK_VERSION) {
    return nullptr;
  }
  std::string noVulkanReason;
  // A null instance is not a failure here: the object is still made, with the CPU device as its
  // only adapter.
  std::unique_ptr<Instance> instance = Instance::Create(std::move(validationSink), noVulkanReason);
  return new (std::nothrow) Direct3D9(std::move(instance), std::move(noVulkanReason));
}

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
  const char* validation = std::getenv("TALUVIC_VALIDATION");
  D3DVALIDATIONSINK sink;
  if (validation != nullptr && std::strcmp(validation, "1") == 0) {
    sink = [](std::string_view message) {
      // One write per line, so lines of several threads do not interleave.
      std::cerr << (std::string("Vulkan validation: ") + std::string(message) + "\n") << std::flush;
    };
  }
  IDirect3D9* direct3d = Direct3DCreate9(sdkVersion, std::move(sink));
  // For end-to-end tests of the failure paths: "<call>:<n>:<result name>".
  const char* fault = std::getenv("TALUVIC_FAULT");
  if (direct3d != nullptr && fault != nullptr) {
    if (const std::optional<PlannedFault> planned = ParsePlannedFault(fault)) {
      static_cast<Direct3D9*>(direct3d)->PlanFault(*planned);
    } else {
      std::cerr << "TALUVIC_FAULT: cannot read '" << fault << "'\n";
    }
  }
  return direct3d;
}
