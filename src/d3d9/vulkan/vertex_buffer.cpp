#include "d3d9/vulkan/vertex_buffer.h"

#include <cstdint>
#include <new>

HRESULT VulkanVertexBuffer::Create(VulkanDevice& device, UINT length,
                                   IDirect3DVertexBuffer9** buffer) {
  auto result =
      ComPtr<VulkanVertexBuffer>::Adopt(new (std::nothrow) VulkanVertexBuffer(device, length));
  if (!result) {
    return E_OUTOFMEMORY;
  }
  HRESULT hr = result->memory_.Create(device.Handle(), device.MemoryTypes(), length,
                                      VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
  if (FAILED(hr)) {
    return hr;
  }
  *buffer = result.Detach();
  return D3D_OK;
}

VulkanVertexBuffer::~VulkanVertexBuffer() {
  auto lock = device_->Lock();
  device_->Forget(this);
  device_->Settle(lastUse);
}

HRESULT VulkanVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD) {
  if (data == nullptr || offset > length_ || size > length_ - offset) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = device_->Lock();
  HRESULT hr = device_->Settle(lastUse);
  if (FAILED(hr)) {
    return hr;
  }
  *data = static_cast<std::uint8_t*>(memory_.Data()) + offset;
  return D3D_OK;
}

HRESULT VulkanVertexBuffer::Unlock() {
  return D3D_OK;
}
