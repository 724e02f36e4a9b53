// SPDX-License-Identifier: Apache-2.0
// The Direct3D object of both kinds of device: the Vulkan instance and its adapters, and
// the CPU device, which comes after the GPUs and before Vulkan's own CPU implementations
// and is there without Vulkan too.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "d3d9/d3d9.h"
#include "d3d9/fault_plan.h"
#include "d3d9/ref_counted.h"
#include "d3d9/vulkan/adapters.h"
#include "d3d9/vulkan/instance.h"

class Direct3D9 final : public RefCounted<IDirect3D9> {
 public:
  // A null instance: no Vulkan adapters, for the reason given.
  Direct3D9(std::unique_ptr<Instance> instance, std::string noVulkanReason);

  UINT GetAdapterCount() override;
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags,
                               D3DADAPTER_IDENTIFIER9* identifier) override;
  std::vector<D3DLEFTOUTADAPTER> GetLeftOutAdapters() override;
  std::string GetNoVulkanReason() override { return noVulkanReason_; }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* presentParameters,
                       IDirect3DDevice9** device) override;

  // The next device made fails as planned (TALUVIC_FAULT); the host's replacement of a
  // device lost so does not.
  void PlanFault(const PlannedFault& fault) { fault_ = fault; }

 private:
  // The survey's adapter behind adapter `adapter`, or null for the CPU device.
  const Adapter* VulkanAdapter(UINT adapter) const;
  // TALUVIC_SLOWDOWN's percent for the devices of `adapter`, or none.
  std::optional<double> SlowdownPercent(UINT adapter) const;

  std::unique_ptr<Instance> instance_;
  AdapterSurvey survey_;
  std::string noVulkanReason_;
  UINT cpuDevice_;  // its adapter index
  std::optional<PlannedFault> fault_;
};
