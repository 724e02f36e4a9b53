#include "reference/frame.h"

#include <algorithm>

namespace reference {

AddressMode StageAddressMode(int stage) {
  return stage == 0 ? AddressMode::Clamp : AddressMode::Wrap;
}

int ResolveTexel(int index, int size, AddressMode mode) {
  if (mode == AddressMode::Clamp) {
    return std::clamp(index, 0, size - 1);
  }
  int wrapped = index % size;
  return wrapped < 0 ? wrapped + size : wrapped;
}

float SampleValue(std::uint16_t stored) {
  return static_cast<float>(stored) / 65535.0f;
}

}  // namespace reference
