// SPDX-License-Identifier: Apache-2.0
#include "adapter_facts.h"

const char* AdapterKindName(TAdapterKind kind) {
  switch (kind) {
    case TAdapterKind::Discrete:
      return "discrete";
    case TAdapterKind::Integrated:
      return "integrated";
    case TAdapterKind::Virtual:
      return "virtual";
    case TAdapterKind::Processor:
      return "processor";
    case TAdapterKind::Cpu:
      return "cpu";
    case TAdapterKind::Other:
      // Shares the final return with values outside the enumerators.
      break;
  }
  return "other";
}

std::optional<TAdapterKind> AdapterKindOf(std::string_view name) {
  // Inverts AdapterKindName by trying each kind, so both directions share one spelling. A new
  // enumerator must join this list too, or its name would not be read back. The match is exact:
  // "Cpu" gives none.
  for (const TAdapterKind kind :
       {TAdapterKind::Discrete, TAdapterKind::Integrated, TAdapterKind::Virtual,
        TAdapterKind::Processor, TAdapterKind::Cpu, TAdapterKind::Other}) {
    if (name == AdapterKindName(kind)) {
      return kind;
    }
  }
  return std::nullopt;
}

std::optional<std::string> AdapterKindText(const std::optional<TAdapterKind>& kind) {
  return kind ? std::optional<std::string>(AdapterKindName(*kind)) : std::nullopt;
}
