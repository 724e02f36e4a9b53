// SPDX-License-Identifier: Apache-2.0
// A frame as one sampler stage reads it: every line's samples in memory order (texel by
// texel, channel by channel) as floats n / 65535, with margins on every side that hold
// what the stage's address modes give there. The filter so reads any window position
// at its borders as it does inside, with no test per fetch.
#pragma once

#include <cstdint>
#include <vector>

#include "d3d9/cpu/simd.h"
#include "d3d9/cpu/worker_pool.h"
#include "d3d9/d3d9_types.h"

struct SamplerAddress {
  DWORD U = D3DTADDRESS_WRAP;
  DWORD V = D3DTADDRESS_WRAP;
  bool operator==(const SamplerAddress&) const = default;
};

// Stream positions left of a line's first sample and right of its last, and lines above
// the first and below the last, that a draw reads.
struct FrameMargins {
  int Left = 0;
  int Right = 0;
  int Above = 0;
  int Below = 0;
  bool operator==(const FrameMargins&) const = default;
};

// The texel index a sampler reads for `index`, which may lie outside 0 .. size - 1.
int ResolveTexel(int index, int size, DWORD address);

class SampledFrame {
 public:
  struct Source {
    const std::uint16_t* Samples;  // rows of `Width` texels of `Channels` samples
    int Width;
    int Height;
    int Channels;
    std::uint64_t Version;  // changes whenever the samples do
  };

  // Brings the lines up to date; does nothing when source, address modes and margins are
  // those of the last call, and rebuilds only the margins when only the modes changed.
  // Allocates only when it needs more room than ever before.
  void Update(const Source& source, SamplerAddress address, const FrameMargins& margins,
              WorkerPool& workers);

  // New samples uploaded into the texture, made into lines as the last Update made the old
  // ones and copied to `copy` (the texture's own samples) in the same pass over them: an
  // upload costs one read of the samples, not one for the copy and one for the draw. False,
  // with nothing done, before the first Update.
  bool Replace(const Source& source, WorkerPool& workers, std::uint16_t* copy);

  cpu_simd::FrameLines Lines() const;

 private:
  void Build(const Source& source, SamplerAddress address, const FrameMargins& margins,
             WorkerPool& workers, std::uint16_t* copy);
  // Where each side margin position of a line reads from, left margin first, for the
  // horizontal address mode: a line's margins are then copies, with no mode to resolve.
  void FindMarginSources(const Source& source, DWORD addressU);
  // The margins left and right of a line whose samples start at `first`.
  void FillSideMargins(int samples, float* first) const;

  std::vector<float> storage_;
  std::vector<int> marginSources_;
  std::uint64_t version_ = 0;
  SamplerAddress address_;
  FrameMargins margins_;
  std::ptrdiff_t pitch_ = 0;
};
