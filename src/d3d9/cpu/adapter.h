// SPDX-License-Identifier: Apache-2.0
// The CPU device as an adapter: what it calls itself, and how it is made.
#pragma once

#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"

// "<processor name> (<threads> threads, <SIMD target>)", kind Processor, and a UUID of its
// own that stays the same from run to run.
D3DADAPTER_IDENTIFIER9 CpuAdapterIdentifier();

// `slowdownShare`: the share of each draw's rows filtered once more (test_slowdown.h).
HRESULT CreateCpuDevice(ComPtr<IDirect3D9> direct3d, bool multithreaded, double slowdownShare,
                        IDirect3DDevice9** device);
