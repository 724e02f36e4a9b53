#include "reference/frame.h"

namespace reference {

AddressMode StageAddressMode(int stage) {
  return stage == 0 ? AddressMode::Clamp : AddressMode::Wrap;
}

}  // namespace reference
