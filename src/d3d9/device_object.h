// SPDX-License-Identifier: Apache-2.0
// What every object a device makes shares: the device it keeps alive, the recorded work
// that last used it, and the order in which it goes away.
#pragma once

#include <atomic>
#include <cstdint>

#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"

class DeviceCore;

class DeviceChild {
 public:
  DeviceCore& Device() const { return *device_; }

  // The batch of recorded work that last used it (DeviceCore::Settle); a device that runs
  // each call at once leaves it 0.
  std::uint64_t lastUse = 0;

  // Called with the device locked once no recorded work uses it and nothing binds it:
  // drops what the backend keeps for it outside the bound state.
  virtual void Forgotten() {}

 protected:
  explicit DeviceChild(DeviceCore& device);
  ~DeviceChild();
  DeviceChild(const DeviceChild&) = delete;
  DeviceChild& operator=(const DeviceChild&) = delete;

  void Retire();

 private:
  ComPtr<DeviceCore> device_;
};

// Reference counted as RefCounted is, but the last Release retires the object on its
// device before deleting it, so a backend's destructor frees nothing that recorded work
// or the bound state still names.
template <typename Interface>
class DeviceObject : public Interface, public DeviceChild {
 public:
  UINT AddRef() override { return ++references_; }
  UINT Release() override {
    const UINT left = --references_;
    if (left == 0) {
      Retire();
      delete this;
    }
    return left;
  }

 protected:
  using DeviceChild::DeviceChild;

 private:
  std::atomic<UINT> references_{1};
};

// A pixel program shares nothing with the other device's but being an object of its device.
class PixelShaderCore : public DeviceObject<IDirect3DPixelShader9> {
 protected:
  using DeviceObject::DeviceObject;
};
