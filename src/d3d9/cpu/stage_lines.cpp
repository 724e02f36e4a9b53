// SPDX-License-Identifier: Apache-2.0
#include "d3d9/cpu/stage_lines.h"

#include <algorithm>
#include <cstring>

// Turns a texture's 16-bit rows into float lines with address-mode margins at the sides, and keeps
// a sliding window of them. Set resolves the side margins once into a table of source positions;
// Form then converts a row and copies its margins through that table. Prepare must come before
// Reach, which calls Form only for lines not yet held.
int ResolveTexel(int index, int size, DWORD address) {
  switch (address) {
    case D3DTADDRESS_CLAMP:
      return std::clamp(index, 0, size - 1);
    case D3DTADDRESS_MIRROR: {
      int folded = index % (2 * size);
      // With size 4, index -1 folds to 7 and reads texel 0, and index 4 reads texel 3: the edge
      // texel repeats.
      folded = folded < 0 ? folded + 2 * size : folded;
      return folded < size ? folded : 2 * size - 1 - folded;
    }
    default: {
      const int wrapped = index % size;
      return wrapped < 0 ? wrapped + size : wrapped;
    }
  }
}

namespace {

// Rounded down, for negative positions too.
int FloorDivide(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

void StageLines::Set(const Source& source, SamplerAddress address, const FrameMargins& margins) {
  source_ = source;
  addressV_ = address.V;
  margins_ = margins;
  const int channels = source.Channels;
  const int samples = source.Width * channels;
  pitch_ = margins.Left + samples + margins.Right;
  marginSources_.clear();
  // The address mode acts on whole texels; the channel stays.
  auto add = [&](int position) {
    // Rounding down keeps the channel in range left of the line: with 4 channels, position -1 is
    // texel -1, channel 3.
    const int texel = FloorDivide(position, channels);
    const int channel = position - texel * channels;
    marginSources_.push_back(ResolveTexel(texel, source.Width, address.U) * channels + channel);
  };
  for (int p = -margins.Left; p < 0; ++p) {
    add(p);
  }
  for (int p = samples; p < samples + margins.Right; ++p) {
    add(p);
  }
}

void StageLines::Form(int y, float* line) const {
  const int samples = source_.Width * source_.Channels;
  const int row = ResolveTexel(y, source_.Height, addressV_);
  float* const first = line + margins_.Left;
  cpu_simd::ToFloat(source_.Samples + static_cast<std::size_t>(row) * samples, samples, first);
  // The table holds the left margin, then the right, so one cursor serves both loops.
  const int* from = marginSources_.data();
  for (int p = -margins_.Left; p < 0; ++p) {
    first[p] = first[*from++];
  }
  for (int p = samples; p < samples + margins_.Right; ++p) {
    first[p] = first[*from++];
  }
}

void LineWindow::Prepare(int lines, std::ptrdiff_t pitch) {
  // Twice the lines a window reads: the held lines move to the top once every so many
  // rows, not at every row.
  const std::size_t size = 2 * static_cast<std::size_t>(lines) * pitch;
  if (storage_.size() < size) {
    storage_.resize(size);
  }
  pitch_ = pitch;
  capacity_ = static_cast<int>(storage_.size() / pitch);
  // Lines held so far may have another pitch or come from another frame.
  count_ = 0;
}

cpu_simd::FrameLines LineWindow::Reach(const StageLines& stage, int first, int last) {
  if (count_ == 0 || first < first_ || first >= first_ + count_) {
    first_ = first;
    count_ = 0;
  } else if (last >= first_ + capacity_) {
    // No room below: the lines still read move to the top.
    const int kept = first_ + count_ - first;
    std::memmove(storage_.data(), storage_.data() + (first - first_) * pitch_,
                 kept * pitch_ * sizeof(float));
    first_ = first;
    count_ = kept;
  }
  for (int y = first_ + count_; y <= last; ++y) {
    stage.Form(y, storage_.data() + (y - first_) * pitch_);
    ++count_;
  }
  return {storage_.data() + (first - first_) * pitch_ + stage.Left(), first, pitch_};
}
