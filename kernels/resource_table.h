// SPDX-License-Identifier: Apache-2.0
// Compiled kernels carried in the program, looked up by name and type the way a
// program finds its own resources.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The resource type of every kernel.
inline constexpr std::string_view kPixelShaderType = "PIXELSHADER";

// A kernel's form for the processor (src/d3d9/cpu/native_kernel.h).
struct D3DNATIVEPIXELSHADER;

struct KernelResource {
  std::string_view Name;
  std::span<const std::uint32_t> Words;  // SPIR-V
  const D3DNATIVEPIXELSHADER* Native = nullptr;
};

class ResourceTable {
 public:
  explicit ResourceTable(std::span<const KernelResource> entries) : FEntries(entries) {}

  // nullptr when the table holds no resource of that name and type.
  const KernelResource* Find(std::string_view name, std::string_view type) const;

  // Says that Find(name, type) found nothing and which kernels the table does hold.
  std::string MissingMessage(std::string_view name, std::string_view type) const;

  std::span<const KernelResource> Entries() const { return FEntries; }

 private:
  std::span<const KernelResource> FEntries;
};
