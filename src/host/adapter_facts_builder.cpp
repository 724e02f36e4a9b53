// SPDX-License-Identifier: Apache-2.0
#include "adapter_facts_builder.h"

#include "d3d9/adapter_choice.h"

// Translates the device layer's description of an adapter into the host's record of it, so that
// recorded kinds do not depend on the device layer's enum. Values outside the listed kinds leave
// the switch and are recorded as Other, like Other itself.
TAdapterKind RecordedKind(D3DADAPTERKIND kind) {
  switch (kind) {
    case D3DADAPTERKIND::Discrete:
      return TAdapterKind::Discrete;
    case D3DADAPTERKIND::Integrated:
      return TAdapterKind::Integrated;
    case D3DADAPTERKIND::Virtual:
      return TAdapterKind::Virtual;
    case D3DADAPTERKIND::Processor:
      return TAdapterKind::Processor;
    case D3DADAPTERKIND::Cpu:
      return TAdapterKind::Cpu;
    case D3DADAPTERKIND::Other:
      break;
  }
  return TAdapterKind::Other;
}

// The UUID is formatted as text, and an empty HostClock is recorded as "none", so that the field
// is never blank.
TAdapterFacts AdapterFactsOf(UINT index, const D3DADAPTER_IDENTIFIER9& identifier) {
  return {index,
          identifier.Description,
          RecordedKind(identifier.Kind),
          identifier.VendorId,
          identifier.DeviceId,
          identifier.Driver,
          identifier.DriverVersion,
          identifier.ApiVersion,
          FormatUuid(identifier.DeviceIdentifier),
          identifier.HostClock.empty() ? "none" : identifier.HostClock};
}
