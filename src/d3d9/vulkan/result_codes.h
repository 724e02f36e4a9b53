// SPDX-License-Identifier: Apache-2.0
// The layer's result for a failed Vulkan call.
#pragma once

#include <vulkan/vulkan.h>

#include "d3d9/d3d9_types.h"

HRESULT ToHresult(VkResult result);
