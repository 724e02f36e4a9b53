// SPDX-License-Identifier: Apache-2.0
#include "d3d9/device_object.h"

#include "d3d9/device_core.h"

// Ties an object to its device and routes its retirement through DeviceCore::Retire.
DeviceChild::DeviceChild(DeviceCore& device) : device_(&device) {}

DeviceChild::~DeviceChild() = default;

void DeviceChild::Retire() {
  device_->Retire(*this);
}
