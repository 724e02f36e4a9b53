// SPDX-License-Identifier: Apache-2.0
#include "adapter_facts.h"

#include "d3d9/adapter_choice.h"

// Turns an adapter's identifier into the record, with its kind and UUID as text. The values are
// matched by position, so their order must follow TAdapterFacts' fields.
TAdapterFacts AdapterFactsOf(UINT index, const D3DADAPTER_IDENTIFIER9& identifier) {
  return {index,
          identifier.Description,
          std::string(AdapterKindName(identifier.Kind)),
          identifier.VendorId,
          identifier.DeviceId,
          identifier.Driver,
          identifier.DriverVersion,
          identifier.ApiVersion,
          FormatUuid(identifier.DeviceIdentifier)};
}
