// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <span>

#include "call_result.h"
#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"
#include "reference/filter.h"

// What every kernel draw relies on, shared by the benchmark and taluvic-kernel.

// The device's fixed state: pre-transformed vertices, stage 0 clamping with
// point filtering (the other stages keep the defaults, wrap, which the kernels
// rely on at the frame borders) and no culling. Stops at the first call that
// fails and returns it.
TCallResult SetFixedDeviceState(IDirect3DDevice9& device);

// A triangle strip of four pre-transformed vertices that covers a width x
// height target exactly, so every target texel is drawn once.
HRESULT CreateQuad(IDirect3DDevice9& device, float width, float height,
                   ComPtr<IDirect3DVertexBuffer9>& quad);

// Quads like that one, over the rectangles of target texels `rects`, one after another:
// quad i is drawn with DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 * i, 2).
HRESULT CreateQuads(IDirect3DDevice9& device, std::span<const reference::Rect> rects,
                    ComPtr<IDirect3DVertexBuffer9>& quads);

// Bytes from one vertex of the quad to the next.
inline constexpr UINT kQuadVertexStride = 16;
