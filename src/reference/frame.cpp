// SPDX-License-Identifier: Apache-2.0
#include "reference/frame.h"

namespace reference {

AddressMode StageAddressMode(int stage) {
  return stage == 0 ? AddressMode::Clamp : AddressMode::Wrap;
}

}  // namespace reference
