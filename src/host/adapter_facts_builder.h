// SPDX-License-Identifier: Apache-2.0
// The adapter facts a result records, from the device layer's identifier of the adapter.
#pragma once

#include "adapter_facts.h"
#include "d3d9/d3d9_types.h"

TAdapterKind RecordedKind(D3DADAPTERKIND kind);

TAdapterFacts AdapterFactsOf(UINT index, const D3DADAPTER_IDENTIFIER9& identifier);
