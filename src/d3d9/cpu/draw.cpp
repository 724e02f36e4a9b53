// SPDX-License-Identifier: Apache-2.0
// The CPU device's draw: the kernel's native form over every texel of the render target.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

#include "d3d9/cpu/device.h"
#include "d3d9/cpu/pixel_shader.h"
#include "d3d9/cpu/simd.h"
#include "d3d9/cpu/texture.h"
#include "d3d9/cpu/vertex_buffer.h"
#include "d3d9/drawn_quad.h"

namespace {

// Window positions per axis a kernel may loop over (the pixel program profile's limit).
constexpr int kMaxLoopCount = 255;

bool IsPointSampled(const SamplerState& state) {
  return state.MagFilter == D3DTEXF_POINT && state.MinFilter == D3DTEXF_POINT &&
         state.MipFilter == D3DTEXF_NONE;
}

}  // namespace

HRESULT CpuDevice::Draw(UINT startVertex, UINT primitiveCount) {
  const BoundState& bound = Bound();
  auto& renderTarget = static_cast<CpuTexture&>(*bound.RenderTarget);
  if (primitiveCount != 2 || renderTarget.Desc().Format != D3DFMT_A16B16G16R16) {
    return D3DERR_INVALIDCALL;
  }
  const std::optional<DrawnQuad> quad = FindDrawnQuad(bound, startVertex);
  if (!quad || quad->Culled) {
    return D3DERR_INVALIDCALL;
  }
  const TargetRect* rect = &quad->Rect;
  const D3DNATIVEPIXELSHADER& kernel = static_cast<const CpuPixelShader&>(*bound.Shader).Kernel();
  const std::array<TextureCore*, D3DMAXSAMPLERSTAGES>& textures = bound.Textures;
  const auto* const first = static_cast<const CpuTexture*>(textures[0]);
  for (int stage = 0; stage < kernel.Frames; ++stage) {
    const TextureCore* texture = textures[stage];
    if (texture == nullptr || texture->Desc().Format != kernel.FrameFormat ||
        texture->Desc().Width != first->Desc().Width ||
        texture->Desc().Height != first->Desc().Height || !IsPointSampled(bound.Samplers[stage])) {
      return D3DERR_INVALIDCALL;
    }
  }
  const NativeGeometry geometry = kernel.Geometry(bound.Constants);
  if (geometry.Columns < 1 || geometry.Columns > 2 * kMaxLoopCount + 1 || geometry.Lines < 1 ||
      geometry.Lines > kMaxLoopCount) {
    return D3DERR_INVALIDCALL;
  }

  // A draw reads what the uploads recorded before it give its stages, and writes no
  // texture that one of them is still to fill.
  if (draw_ || UploadInto(renderTarget) != nullptr) {
    RunRecorded();
  }

  // What one output row is: lines of the frames, each a span of stream positions whose
  // results land woven into the row.
  const int width = static_cast<int>(first->Desc().Width);
  const int height = static_cast<int>(first->Desc().Height);
  const int channels = first->Channels();
  const int stride = kernel.SampleColumns ? 1 : channels;
  const int linesPerRow = kernel.LinesPerRow;
  const int span = 4 * static_cast<int>(renderTarget.Desc().Width) / linesPerRow;
  const int spanStart = geometry.Shift * channels;

  // Every position a patch of a candidate or of the reference reaches.
  const int lastColumn = geometry.FirstColumn + geometry.Columns - 1;
  const int lastLine = geometry.FirstLine + geometry.Lines - 1;
  const int leftmost = spanStart + (std::min(geometry.FirstColumn, 0) - 1) * stride;
  const int rightmost =
      spanStart + span - 1 + cpu_simd::kMaxLanes + (std::max(lastColumn, 0) + 1) * stride;
  const FrameMargins margins{std::max(0, -leftmost), std::max(0, rightmost - width * channels + 1)};
  // The frame lines an output row reads, from `top` lines above its first on.
  const int top = std::min(geometry.FirstLine, 0) - 1;
  const int rowLines = linesPerRow + std::max(lastLine, 0) - top + 1;
  const std::size_t lineFloats = static_cast<std::size_t>(span) + cpu_simd::kMaxLanes;
  const std::size_t threadFloats = lineFloats * linesPerRow;

  try {
    for (int stage = 0; stage < kernel.Frames; ++stage) {
      const auto& stageTexture = static_cast<const CpuTexture&>(*textures[stage]);
      // Recorded uploads have not run: the stage reads what they will copy in.
      const Copy* upload = UploadInto(stageTexture);
      const CpuTexture& texture = upload != nullptr ? *upload->From : stageTexture;
      stages_[stage].Set({texture.Samples(), width, height, channels},
                         {bound.Samplers[stage].AddressU, bound.Samplers[stage].AddressV}, margins);
    }
    const std::size_t threads = workers_->Threads();
    windows_.resize(threads * D3DMAXSAMPLERSTAGES);
    for (std::size_t thread = 0; thread < threads; ++thread) {
      for (int stage = 0; stage < kernel.Frames; ++stage) {
        windows_[thread * D3DMAXSAMPLERSTAGES + stage].Prepare(rowLines, stages_[0].Pitch());
      }
    }
    if (results_.size() < threads * threadFloats) {
      results_.resize(threads * threadFloats);
    }
    // Rows are filtered whole; a rectangle narrower than the target keeps its columns only.
    const std::size_t rowSamples = 4 * std::size_t{renderTarget.Desc().Width};
    if (!rect->WholeRowsOf(renderTarget) && rowScratch_.size() < threads * rowSamples) {
      rowScratch_.resize(threads * rowSamples);
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  draw_ = RecordedDraw{&kernel,   geometry, *rect,    &renderTarget, stride,      span,
                       spanStart, top,      rowLines, lineFloats,    threadFloats};
  Mark(renderTarget);
  for (int stage = 0; stage < kernel.Frames; ++stage) {
    Mark(*textures[stage]);
  }
  Mark(*bound.Shader);
  return D3D_OK;
}

void CpuDevice::RunDraw(const RecordedDraw& draw) {
  const D3DNATIVEPIXELSHADER& kernel = *draw.Kernel;
  const int linesPerRow = kernel.LinesPerRow;
  auto filterRow = [&](int thread, int row) {
    const int firstLine = linesPerRow * row + draw.Top;
    std::array<cpu_simd::FrameLines, D3DMAXSAMPLERSTAGES> frames;
    for (int stage = 0; stage < kernel.Frames; ++stage) {
      frames[stage] = windows_[thread * D3DMAXSAMPLERSTAGES + stage].Reach(
          stages_[stage], firstLine, firstLine + draw.RowLines - 1);
    }
    const cpu_simd::FilterJob job{frames.data(), kernel.Frames, kernel.FrameInnermost, draw.Stride,
                                  draw.Geometry};
    float* const results = results_.data() + thread * draw.ThreadFloats;
    for (int b = 0; b < linesPerRow; ++b) {
      cpu_simd::FilterSpan(job, linesPerRow * row + b, draw.SpanStart, draw.Span,
                           results + b * draw.LineFloats);
    }
    return results;
  };
  CpuTexture& target = *draw.Target;
  const TargetRect& rect = draw.Rect;
  const std::size_t rowSamples = 4 * std::size_t{target.Desc().Width};
  const bool wholeRows = rect.WholeRowsOf(target);
  const int rectRows = rect.Bottom - rect.Top;
  const auto shares = static_cast<std::size_t>(rectRows);
  const auto start = std::chrono::steady_clock::now();
  workers_->Run(rectRows, [&](int thread, int item) {
    PhaseClocks::Lap lap = clocks_.Now();
    const int row = rect.Top + item;
    const float* const results = filterRow(thread, row);
    const std::array<const float*, 2> lines{results, results + draw.LineFloats};
    std::uint16_t* const out = target.Samples() + row * rowSamples;
    if (wholeRows) {
      cpu_simd::StoreSamples(lines.data(), linesPerRow, draw.Span, out);
    } else {
      std::uint16_t* const scratch = rowScratch_.data() + thread * rowSamples;
      cpu_simd::StoreSamples(lines.data(), linesPerRow, draw.Span, scratch);
      const std::ptrdiff_t left = std::ptrdiff_t{4} * rect.Left;
      std::memcpy(out + left, scratch + left, 4 * sizeof(std::uint16_t) * (rect.Right - rect.Left));
    }
    if (kernel.Spoil != nullptr) {
      const int width = static_cast<int>(target.Desc().Width);
      const int height = static_cast<int>(target.Desc().Height);
      for (int x = rect.Left; x < rect.Right; ++x) {
        kernel.Spoil(x, row, width, height, out + std::ptrdiff_t{4} * x);
      }
    }
    clocks_.Add(thread, PhaseClocks::kDraw, lap);
    // The row is the item's share of the whole target, as the read-back is only recorded
    // with a draw over all of it.
    if (readBack_) {
      target.CopyShareTo(*readBack_->To, item, shares);
      clocks_.Add(thread, PhaseClocks::kReadBack, lap);
    }
    // The stages read the uploads' sources: their destinations may be filled in any order.
    for (const Copy& upload : uploads_) {
      upload.From->CopyShareTo(*upload.To, item, shares);
    }
    clocks_.Add(thread, PhaseClocks::kUpload, lap);
  });
  // The test slowdown's share of the rows, filtered once more into the scratch lines.
  const int extraRows = static_cast<int>(std::lround(slowdownShare_ * rectRows));
  workers_->Run(extraRows, [&](int thread, int extra) {
    PhaseClocks::Lap lap = clocks_.Now();
    filterRow(thread, rect.Top + extra % rectRows);
    clocks_.Add(thread, PhaseClocks::kDraw, lap);
  });
  clocks_.EndJob(std::chrono::steady_clock::now() - start);
}
