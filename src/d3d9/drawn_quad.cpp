// SPDX-License-Identifier: Apache-2.0
#include "d3d9/drawn_quad.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "d3d9/vertex_buffer_core.h"

namespace {

// Recognises a draw whose four vertices mark out a rectangle of whole target texels, and tells
// whether the cull mode drops it. FindDrawnQuad copies the vertices into this struct, so its field
// order and size must match the kVertexStride layout; only X and Y affect the result.
struct Vertex {
  float X, Y, Z, Rhw;
};

}  // namespace

std::optional<DrawnQuad> FindDrawnQuad(const BoundState& bound, UINT startVertex) {
  // The caller must have bound a stream and a target, with four vertices readable from here. With
  // no stream offset, startVertex 4 begins at byte 64.
  const std::size_t offset = bound.StreamOffset + std::size_t{startVertex} * kVertexStride;
  std::array<Vertex, 4> v;
  std::memcpy(v.data(), bound.Stream->Bytes() + offset, sizeof(v));
  const float left = std::min({v[0].X, v[1].X, v[2].X, v[3].X});
  const float right = std::max({v[0].X, v[1].X, v[2].X, v[3].X});
  const float top = std::min({v[0].Y, v[1].Y, v[2].Y, v[3].Y});
  const float bottom = std::max({v[0].Y, v[1].Y, v[2].Y, v[3].Y});
  const float w = static_cast<float>(bound.RenderTarget->Desc().Width);
  const float h = static_cast<float>(bound.RenderTarget->Desc().Height);
  auto corner = [&](const Vertex& p) {
    return (p.X == left || p.X == right) && (p.Y == top || p.Y == bottom);
  };
  // Also keeps the later casts to int exact, since the bounds are whole and lie within the target.
  const bool whole = left >= 0.0f && top >= 0.0f && right <= w && bottom <= h && left < right &&
                     top < bottom && left == std::floor(left) && right == std::floor(right) &&
                     top == std::floor(top) && bottom == std::floor(bottom);
  // The corner test alone would accept repeated corners. Vertices 0 and 3 must be diagonal, as
  // must 1 and 2, and 1 must differ from both 0 and 3, so all four corners are used.
  const bool opposite = v[0].X != v[3].X && v[0].Y != v[3].Y && v[1].X != v[2].X &&
                        v[1].Y != v[2].Y && (v[1].X != v[0].X || v[1].Y != v[0].Y) &&
                        (v[1].X != v[3].X || v[1].Y != v[3].Y);
  if (!whole || !std::all_of(v.begin(), v.end(), corner) || !opposite) {
    return std::nullopt;
  }
  // Screen y grows downwards: a positive cross product is a clockwise first triangle.
  const float cross = (v[1].X - v[0].X) * (v[2].Y - v[0].Y) - (v[1].Y - v[0].Y) * (v[2].X - v[0].X);
  // For (0,0), (8,0), (0,8) the cross product is 64, so clockwise: D3DCULL_CCW keeps the quad and
  // D3DCULL_CW culls it.
  const bool culled = bound.Cull != D3DCULL_NONE && (bound.Cull == D3DCULL_CCW) != (cross > 0.0f);
  return DrawnQuad{{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                    static_cast<int>(bottom)},
                   culled};
}
