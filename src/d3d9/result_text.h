// SPDX-License-Identifier: Apache-2.0
// Words for the layer's result codes, for messages to the user.
#pragma once

#include <string>

#include "d3d9/d3d9_types.h"

// "D3DERR_INVALIDCALL", ..., "UnknownError" for a code the layer never gives.
std::string D3DResultName(HRESULT result);
// What the code means for the user: "the device was lost".
std::string D3DResultMeaning(HRESULT result);
