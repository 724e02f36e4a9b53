// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/vertex_buffer.h"

#include <new>

// Makes the object first and its Vulkan memory second, and hands over the reference only when both
// succeeded. On a failure the ComPtr releases the half-made object and *buffer is left unwritten.
HRESULT VulkanVertexBuffer::Create(VulkanDevice& device, UINT length,
                                   IDirect3DVertexBuffer9** buffer) {
  auto result =
      ComPtr<VulkanVertexBuffer>::Adopt(new (std::nothrow) VulkanVertexBuffer(device, length));
  if (!result) {
    return E_OUTOFMEMORY;
  }
  HRESULT hr = result->memory_.Create(device.Handle(), device.Memory(), length,
                                      VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, MemoryUse::Shared);
  if (FAILED(hr)) {
    return hr;
  }
  *buffer = result.Detach();
  return D3D_OK;
}
