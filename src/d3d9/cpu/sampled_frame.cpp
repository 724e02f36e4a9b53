// SPDX-License-Identifier: Apache-2.0
#include "d3d9/cpu/sampled_frame.h"

#include <algorithm>
#include <cstring>

// Needs a size of at least 1, as both modulo modes divide by it.
int ResolveTexel(int index, int size, DWORD address) {
  switch (address) {
    case D3DTADDRESS_CLAMP:
      return std::clamp(index, 0, size - 1);
    case D3DTADDRESS_MIRROR: {
      // The pattern repeats every 2 * size texels, edges doubled: with size 4, index -1 folds to 7
      // and reads 0, and index 4 reads 3.
      int folded = index % (2 * size);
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
  // Plain division truncates toward zero and would put position -1 in texel 0; with b = 4, -1 and
  // -4 give -1, and -5 gives -2.
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

void SampledFrame::Update(const Source& source, SamplerAddress address, const FrameMargins& margins,
                          WorkerPool& workers) {
  Build(source, address, margins, workers, nullptr);
}

bool SampledFrame::Replace(const Source& source, WorkerPool& workers, std::uint16_t* copy) {
  // Until an Update has run, address_ and margins_ hold only their defaults, not a stage's.
  if (storage_.empty()) {
    return false;
  }
  Build(source, address_, margins_, workers, copy);
  return true;
}

void SampledFrame::Build(const Source& source, SamplerAddress address, const FrameMargins& margins,
                         WorkerPool& workers, std::uint16_t* copy) {
  // The samples' floats do not depend on the address modes, only the margins do: a frame
  // that moves to a stage with other modes (the next pass's sliding window) keeps them.
  const bool samplesCurrent = source.Version == version_ && margins == margins_;
  // This return precedes the copy below, so a Replace copies only if its source carries a new
  // version.
  if (samplesCurrent && address == address_) {
    return;
  }
  if (!samplesCurrent) {
    const int samples = source.Width * source.Channels;
    pitch_ = margins.Left + samples + margins.Right;
    const int lines = margins.Above + source.Height + margins.Below;
    const std::size_t size = static_cast<std::size_t>(pitch_) * lines;
    if (storage_.size() < size) {
      storage_.resize(size);
    }
    version_ = source.Version;
    margins_ = margins;
  }
  address_ = address;
  // Must follow the assignment of margins_, which it reads, and precede the threads, which read
  // its result.
  FindMarginSources(source, address.U);

  // The frame's own lines first; a margin line is a copy of the line it reads.
  float* const line0 = storage_.data() + margins.Above * pitch_;
  const int samples = source.Width * source.Channels;
  workers.Run(source.Height, [&](int, int y) {
    float* const line = line0 + y * pitch_ + margins.Left;
    const std::uint16_t* const from = source.Samples + static_cast<std::size_t>(y) * samples;
    if (copy != nullptr) {
      std::memcpy(copy + (from - source.Samples), from, samples * sizeof(std::uint16_t));
    }
    if (!samplesCurrent) {
      cpu_simd::ToFloat(from, samples, line);
    }
    // Needed even when the floats are kept, since the address mode may have changed.
    FillSideMargins(samples, line);
  });
  // Runs after the threads are done: whole lines are copied, side margins included, so the corners
  // get both address modes.
  for (int y = -margins.Above; y < source.Height + margins.Below; ++y) {
    if (y < 0 || y >= source.Height) {
      const int from = ResolveTexel(y, source.Height, address.V);
      std::memcpy(line0 + y * pitch_, line0 + from * pitch_, pitch_ * sizeof(float));
    }
  }
}

void SampledFrame::FindMarginSources(const Source& source, DWORD addressU) {
  const int channels = source.Channels;
  const int samples = source.Width * channels;
  marginSources_.clear();
  // The address mode acts on whole texels; the channel stays.
  auto add = [&](int position) {
    const int texel = FloorDivide(position, channels);
    const int channel = position - texel * channels;
    // With 4 channels and width 4, position -1 is texel -1, channel 3: wrapping reads sample 15,
    // clamping sample 3.
    marginSources_.push_back(ResolveTexel(texel, source.Width, addressU) * channels + channel);
  };
  for (int p = -margins_.Left; p < 0; ++p) {
    add(p);
  }
  for (int p = samples; p < samples + margins_.Right; ++p) {
    add(p);
  }
}

void SampledFrame::FillSideMargins(int samples, float* first) const {
  const int* from = marginSources_.data();
  // Walks the positions in the order FindMarginSources listed them. Every source lies inside the
  // line, so no margin is read before it is filled.
  for (int p = -margins_.Left; p < 0; ++p) {
    first[p] = first[*from++];
  }
  for (int p = samples; p < samples + margins_.Right; ++p) {
    first[p] = first[*from++];
  }
}

cpu_simd::FrameLines SampledFrame::Lines() const {
  // Points at the first sample of the frame's first line, so negative lines and positions reach
  // the margins. A later Update that grows the storage invalidates it.
  return {storage_.data() + margins_.Above * pitch_ + margins_.Left, pitch_};
}
