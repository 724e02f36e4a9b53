// SPDX-License-Identifier: Apache-2.0
// The quads the host draws, as both devices see them: a strip of two triangles over a
// rectangle of whole texels of the target (the whole of it in a frame pass, blocks of it
// when a run's output is checked), first and last vertex opposite.
#pragma once

#include <optional>

#include "d3d9/device_state.h"
#include "d3d9/texture_core.h"

// The target texels a quad covers, left, top, right, bottom (exclusive).
struct TargetRect {
  int Left, Top, Right, Bottom;
  bool WholeRowsOf(const TextureCore& target) const {
    return Left == 0 && Right == static_cast<int>(target.Desc().Width);
  }
};

struct DrawnQuad {
  TargetRect Rect;
  bool Culled;  // by the bound cull mode: the draw writes nothing
};

// The quad at startVertex of the bound stream, drawn on the bound target; none when the
// four vertices are not such a quad.
std::optional<DrawnQuad> FindDrawnQuad(const BoundState& bound, UINT startVertex);
