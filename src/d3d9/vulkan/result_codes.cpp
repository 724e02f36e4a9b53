// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/result_codes.h"

// Folds Vulkan's result codes into the few HRESULTs the layer reports. Callers test for VK_SUCCESS
// themselves and pass on the rest.
HRESULT ToHresult(VkResult result) {
  switch (result) {
    case VK_SUCCESS:
      return D3D_OK;
    case VK_ERROR_OUT_OF_HOST_MEMORY:
      return E_OUTOFMEMORY;
    case VK_ERROR_OUT_OF_DEVICE_MEMORY:
    case VK_ERROR_TOO_MANY_OBJECTS:
      return D3DERR_OUTOFVIDEOMEMORY;
    case VK_ERROR_FORMAT_NOT_SUPPORTED:
    case VK_ERROR_FEATURE_NOT_PRESENT:
    case VK_ERROR_EXTENSION_NOT_PRESENT:
    case VK_ERROR_LAYER_NOT_PRESENT:
      return D3DERR_NOTAVAILABLE;
    case VK_ERROR_DEVICE_LOST:
      return D3DERR_DEVICELOST;
    // Non-error codes such as VK_INCOMPLETE land here too, and so become failures.
    default:
      return D3DERR_DRIVERINTERNALERROR;
  }
}
