// SPDX-License-Identifier: Apache-2.0
#include "kernels/resource_table.h"

// Finds a kernel by exact name in a linear scan, so the first of two equal names wins. The pointer
// returned aims into entries the table only views, so it lasts as long as they do.
const KernelResource* ResourceTable::Find(std::string_view name, std::string_view type) const {
  if (type != kPixelShaderType) {
    return nullptr;
  }
  for (const KernelResource& entry : FEntries) {
    if (entry.Name == name) {
      return &entry;
    }
  }
  return nullptr;
}

std::string ResourceTable::MissingMessage(std::string_view name, std::string_view type) const {
  std::string message = "no kernel resource \"";
  message.append(name).append("\" of type \"").append(type).append("\"; the program carries");
  // The type is still appended below, so an empty table reads: carries none of type "PIXELSHADER".
  if (FEntries.empty()) {
    message += " none";
  }
  const char* separator = " ";
  for (const KernelResource& entry : FEntries) {
    message.append(separator).append(entry.Name);
    separator = ", ";
  }
  message.append(" of type \"").append(kPixelShaderType).append("\"");
  return message;
}
