// SPDX-License-Identifier: Apache-2.0
// The kernels built into the program.
#pragma once

#include <string_view>

#include "kernels/resource_table.h"

const ResourceTable& ShippedKernels();

// The shipped kernel of that name and type ("PIXELSHADER"), or nullptr;
// ShippedKernels().MissingMessage(name, type) says what is missing.
const KernelResource* FindResource(std::string_view name, std::string_view type);
