// SPDX-License-Identifier: Apache-2.0
#include "d3d9/adapter_choice.h"

#include <algorithm>
#include <cctype>
#include <charconv>

// The forms are tried in a fixed order: empty, all digits, then UUID. Text made only of digits is
// never tried as a UUID, which loses nothing because a UUID needs its dashes.
AdapterChoice ChooseAdapter(std::span<const D3DADAPTER_IDENTIFIER9> adapters,
                            std::string_view choice) {
  if (adapters.empty()) {
    return {std::nullopt, "no adapter can run the benchmark"};
  }
  // Must come before the digit test, because all_of is true for an empty range and would send an
  // empty choice to the number parser.
  if (choice.empty()) {
    return {D3DADAPTER_DEFAULT, {}};
  }
  if (std::all_of(choice.begin(), choice.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    UINT index = 0;
    auto [end, error] = std::from_chars(choice.data(), choice.data() + choice.size(), index);
    // The error check matters for numbers too large for UINT: from_chars then leaves index at 0,
    // which would otherwise select adapter 0.
    if (error == std::errc() && index < adapters.size()) {
      return {index, {}};
    }
    // The subtraction cannot wrap, as an empty list has already returned.
    return {std::nullopt, "there is no adapter " + std::string(choice) +
                              "; the adapters are 0 to " + std::to_string(adapters.size() - 1)};
  }
  const auto uuid = ParseUuid(choice);
  if (!uuid) {
    return {std::nullopt,
            "\"" + std::string(choice) + "\" is neither an adapter index nor a device UUID"};
  }
  for (UINT i = 0; i < adapters.size(); ++i) {
    if (adapters[i].DeviceIdentifier == *uuid) {
      return {i, {}};
    }
  }
  return {std::nullopt, "no adapter has the UUID " + std::string(choice)};
}

std::vector<D3DADAPTER_IDENTIFIER9> GetAdapterIdentifiers(IDirect3D9& d3d) {
  std::vector<D3DADAPTER_IDENTIFIER9> identifiers(d3d.GetAdapterCount());
  for (UINT i = 0; i < identifiers.size(); ++i) {
    d3d.GetAdapterIdentifier(i, 0, &identifiers[i]);
  }
  return identifiers;
}

namespace {

// With isOfKind false the test is inverted: for kind Processor, a Discrete adapter gives false ==
// false and matches. The result is a position in adapter order, or nullopt when nothing matches.
std::optional<UINT> FirstAdapterWhere(IDirect3D9& d3d, bool isOfKind, D3DADAPTERKIND kind) {
  const std::vector<D3DADAPTER_IDENTIFIER9> adapters = GetAdapterIdentifiers(d3d);
  for (UINT i = 0; i < adapters.size(); ++i) {
    if ((adapters[i].Kind == kind) == isOfKind) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<UINT> FirstAdapterOfKind(IDirect3D9& d3d, D3DADAPTERKIND kind) {
  return FirstAdapterWhere(d3d, true, kind);
}

// Excludes kind Processor alone, so an adapter of kind Cpu can be returned too.
std::optional<UINT> FirstVulkanAdapter(IDirect3D9& d3d) {
  return FirstAdapterWhere(d3d, false, D3DADAPTERKIND::Processor);
}

std::string FormatUuid(const std::array<std::uint8_t, 16>& uuid) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < uuid.size(); ++i) {
    // A dash goes before bytes 4, 6, 8 and 10, which makes groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      text += '-';
    }
    // High half first, so 0x2d is written as "2d".
    text += kDigits[uuid[i] >> 4];
    text += kDigits[uuid[i] & 15];
  }
  return text;
}

std::optional<std::array<std::uint8_t, 16>> ParseUuid(std::string_view text) {
  // Character positions in the text, not byte indices: 8 digits put the first dash at 8, and 4
  // more digits put the next at 13.
  constexpr std::size_t kDashes[] = {8, 13, 18, 23};
  if (text.size() != 36) {
    return std::nullopt;
  }
  std::array<std::uint8_t, 16> uuid{};
  // Counts digits only. The fixed length of 36 less 4 dashes leaves 32, so nibble / 2 stays within
  // 0 to 15.
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = std::find(std::begin(kDashes), std::end(kDashes), i) != std::end(kDashes);
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    if (dash) {
      if (c != '-') {
        return std::nullopt;
      }
      continue;
    }
    int value;
    if (c >= '0' && c <= '9') {
      value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      value = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    // Two digits fill one byte, high half first: "2d" stores 2, then 2 << 4 | 13 = 0x2d. This
    // relies on the array starting zeroed.
    uuid[nibble / 2] = static_cast<std::uint8_t>(uuid[nibble / 2] << 4 | value);
    ++nibble;
  }
  return uuid;
}

std::string_view AdapterKindName(D3DADAPTERKIND kind) {
  switch (kind) {
    case D3DADAPTERKIND::Discrete:
      return "discrete";
    case D3DADAPTERKIND::Integrated:
      return "integrated";
    case D3DADAPTERKIND::Virtual:
      return "virtual";
    case D3DADAPTERKIND::Processor:
      return "processor";
    case D3DADAPTERKIND::Cpu:
      return "cpu";
    // Shares the return below with values that match no enumerator.
    case D3DADAPTERKIND::Other:
      break;
  }
  return "other";
}

// Every kind but Processor gets the Vulkan wording, so call this only for identifiers that
// IsCpuAdapter accepts.
std::string NotAGpuNote(const D3DADAPTER_IDENTIFIER9& identifier) {
  const std::string what = identifier.Kind == D3DADAPTERKIND::Processor
                               ? " is the processor, not a GPU"
                               : " is a CPU implementation of Vulkan, not a GPU";
  return identifier.Description + what + "; its rates measure the processor";
}

std::string NoVulkanNote(IDirect3D9& d3d) {
  const std::string reason = d3d.GetNoVulkanReason();
  return reason.empty() ? reason : "no Vulkan adapters: " + reason;
}

std::vector<std::string> FormatAdapterList(IDirect3D9& d3d) {
  std::vector<std::string> lines;
  const std::vector<D3DADAPTER_IDENTIFIER9> adapters = GetAdapterIdentifiers(d3d);
  for (UINT i = 0; i < adapters.size(); ++i) {
    const D3DADAPTER_IDENTIFIER9& adapter = adapters[i];
    lines.push_back(std::to_string(i) + " " + adapter.Description + " (" +
                    std::string(AdapterKindName(adapter.Kind)) + ", " +
                    FormatUuid(adapter.DeviceIdentifier) + ")" +
                    (i == D3DADAPTER_DEFAULT ? " [default]" : ""));
  }
  // These lines carry no index, since the numbers above are the ones ChooseAdapter accepts.
  for (const D3DLEFTOUTADAPTER& device : d3d.GetLeftOutAdapters()) {
    lines.push_back("left out: " + device.Description + ": " + device.Reason);
  }
  return lines;
}
