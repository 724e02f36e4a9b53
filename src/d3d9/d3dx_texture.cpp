// SPDX-License-Identifier: Apache-2.0
#include "d3d9/d3d9.h"

// Forwards texture creation to the device; a null device is refused here, and every other argument
// is checked by the device's CreateTexture.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture) {
  if (device == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  return device->CreateTexture(width, height, levels, usage, format, pool, texture);
}
