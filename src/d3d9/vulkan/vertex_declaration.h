// The one vertex layout the layer draws: FLOAT4 POSITIONT at stream 0, offset 0.
#pragma once

#include "d3d9/d3d9.h"
#include "d3d9/vulkan/ref_counted.h"

// Pairs a declaration object that adds no state to its base with the test for the single accepted
// layout. Since the object doesn't record its elements, they have to be tested before it is made.
class VulkanVertexDeclaration final : public RefCounted<IDirect3DVertexDeclaration9> {};

inline bool IsPretransformedPosition(const D3DVERTEXELEMENT9* elements) {
  const D3DVERTEXELEMENT9& first = elements[0];
  // Only read when the first element matches, as && stops at the first mismatch.
  const D3DVERTEXELEMENT9& end = elements[1];
  return first.Stream == 0 && first.Offset == 0 && first.Type == D3DDECLTYPE_FLOAT4 &&
         first.Method == D3DDECLMETHOD_DEFAULT && first.Usage == D3DDECLUSAGE_POSITIONT &&
         first.UsageIndex == 0 && end.Stream == D3DDECL_END.Stream && end.Type == D3DDECL_END.Type;
}
