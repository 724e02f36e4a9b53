// SPDX-License-Identifier: Apache-2.0
// The catalogue's formats and their samples per texel.
#include "catalogue/texel_formats.h"

#include <array>
#include <utility>

namespace {

// Both lookups scan this one table, so a new row serves both directions. The counts must stay
// distinct, since FormatWithChannels returns the first row that matches.
constexpr std::array<std::pair<D3DFORMAT, int32_t>, 3> kChannels = {{
    {D3DFMT_L16, 1},
    {D3DFMT_G16R16, 2},
    {D3DFMT_A16B16G16R16, 4},
}};

}  // namespace

int32_t ChannelsOf(D3DFORMAT format) {
  for (const auto& [known, channels] : kChannels) {
    if (known == format) {
      return channels;
    }
  }
  return 0;
}

D3DFORMAT FormatWithChannels(int32_t channels) {
  for (const auto& [format, known] : kChannels) {
    if (known == channels) {
      return format;
    }
  }
  // Reached for any other count, such as 0 or 3.
  return D3DFMT_UNKNOWN;
}
