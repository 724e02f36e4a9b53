// SPDX-License-Identifier: Apache-2.0
// A frame as one sampler stage reads it: every line's samples in memory order (texel by
// texel, channel by channel) as floats n / 65535, with margins on either side, and lines
// above and below the frame, that hold what the stage's address modes give there. The
// filter so reads any window position at its borders as it does inside, with no test per
// fetch. Lines are made where they are read: each thread converts the lines its rows reach
// into a window of its own, in its processor's caches, which slides down with its rows. No
// whole frame of floats is written and read back, and a frame kept for the next passes
// (the sliding window of frames) is kept as its texture's 16-bit samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "d3d9/cpu/simd.h"
#include "d3d9/d3d9_types.h"

struct SamplerAddress {
  DWORD U = D3DTADDRESS_WRAP;
  DWORD V = D3DTADDRESS_WRAP;
};

// Stream positions left of a line's first sample and right of its last that a draw reads.
struct FrameMargins {
  int Left = 0;
  int Right = 0;
};

// The texel index a sampler reads for `index`, which may lie outside 0 .. size - 1.
int ResolveTexel(int index, int size, DWORD address);

// How one stage reads its texture in a draw.
class StageLines {
 public:
  struct Source {
    const std::uint16_t* Samples;  // rows of `Width` texels of `Channels` samples
    int Width;
    int Height;
    int Channels;
  };

  // Allocates only when the margins are wider than ever before.
  void Set(const Source& source, SamplerAddress address, const FrameMargins& margins);

  // Floats from a line to the next, margins included.
  std::ptrdiff_t Pitch() const { return pitch_; }
  int Left() const { return margins_.Left; }
  // Writes line y, which may be a margin line above or below the frame, to
  // line[0 .. Pitch() - 1]: its sample 0 at line[Left()].
  void Form(int y, float* line) const;

 private:
  Source source_{};
  DWORD addressV_ = D3DTADDRESS_WRAP;  // the horizontal mode is in marginSources_
  FrameMargins margins_;
  std::ptrdiff_t pitch_ = 0;
  // Where each side margin position of a line reads from, left margin first: a line's
  // margins are then copies, with no address mode to resolve.
  std::vector<int> marginSources_;
};

// The lines of one stage that a thread's rows read, kept while the rows move down.
class LineWindow {
 public:
  // Forgets the lines held and makes room for windows of up to `lines` lines of `pitch`
  // floats; allocates only when that is more room than ever before.
  void Prepare(int lines, std::ptrdiff_t pitch);
  // Lines first .. last of the stage (no more than Prepare's count), formed where they are
  // not held yet: a window one line below the last forms one line. Allocates nothing.
  cpu_simd::FrameLines Reach(const StageLines& stage, int first, int last);

 private:
  std::vector<float> storage_;
  std::ptrdiff_t pitch_ = 0;
  int capacity_ = 0;  // lines the storage holds
  int first_ = 0;     // the first line held
  int count_ = 0;     // lines held
};
