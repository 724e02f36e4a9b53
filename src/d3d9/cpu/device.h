// SPDX-License-Identifier: Apache-2.0
// The CPU device: the layer's pixel pipeline on the processor. A draw of a quad over a
// rectangle of whole target texels runs the bound kernel's native form for each of them,
// SIMD across neighbouring samples and threads across rows; the sampler stages' address
// modes are resolved exactly. Uploads, a draw and the read-back of its target are recorded
// and run together, as one job of the threads, when their results are first needed: each
// row of the draw also copies its share of the uploads and reads its own row back. A
// frame pass so hands out and gathers the threads once, not three times: at short frames
// the two rounds saved were a seventh of the pass.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "d3d9/com_ptr.h"
#include "d3d9/cpu/native_kernel.h"
#include "d3d9/cpu/phase_clocks.h"
#include "d3d9/cpu/stage_lines.h"
#include "d3d9/cpu/worker_pool.h"
#include "d3d9/d3d9.h"
#include "d3d9/device_core.h"
#include "d3d9/device_object.h"
#include "d3d9/drawn_quad.h"
#include "d3d9/texture_core.h"

class CpuTexture;

class CpuDevice final : public DeviceCore {
 public:
  static HRESULT Create(ComPtr<IDirect3D9> direct3d, bool multithreaded, double slowdownShare,
                        IDirect3DDevice9** device);

 private:
  using DeviceCore::DeviceCore;

  HRESULT NewTexture(const D3DSURFACE_DESC& desc, IDirect3DTexture9** texture) override;
  HRESULT NewVertexBuffer(UINT length, IDirect3DVertexBuffer9** buffer) override;
  HRESULT NewPixelShader(const D3DPIXELSHADERCODE& code, IDirect3DPixelShader9** shader) override;
  UINT MaxTextureSide() const override;
  HRESULT Draw(UINT startVertex, UINT primitiveCount) override;
  HRESULT Upload(TextureCore& from, TextureCore& to) override;
  HRESULT ReadBack(TextureCore& from, TextureCore& to) override;
  HRESULT CopyBandwidth(TextureCore& from, TextureCore& to, double seconds,
                        double* bytesPerSecond) override;
  HRESULT Settle(std::uint64_t lastUse) override;
  HRESULT Finish() override;
  void TimeSubmissions(bool on) override;
  void GetPhaseTimes(D3DPHASETIMES* times) override;
  HRESULT MeasureArithmeticPeak(double seconds, double* candidatesPerSecond) override;

  struct Copy {
    CpuTexture* From;
    CpuTexture* To;
  };
  // A draw checked and set up (its stages' lines, each thread's room), to run later.
  struct RecordedDraw {
    const D3DNATIVEPIXELSHADER* Kernel;
    NativeGeometry Geometry;
    TargetRect Rect;
    CpuTexture* Target;
    int Stride;                // stream positions from a sample to its neighbour in its plane
    int Span;                  // stream positions of one frame line in an output row
    int SpanStart;             // the first of them
    int Top;                   // the first frame line an output row reads, from its own first
    int RowLines;              // frame lines an output row reads
    std::size_t LineFloats;    // of each line's results
    std::size_t ThreadFloats;  // of each thread's results
  };

  // Runs what is recorded, the draw's rows and the copies as one job.
  void RunRecorded();
  void RunDraw(const RecordedDraw& draw);
  // The object is used by the recorded work: a lock or release of it runs that first.
  void Mark(DeviceChild& object) const;
  // The recorded upload into the texture, or null.
  Copy* UploadInto(const CpuTexture& texture);

  // The work recorded since the last run, in the order it runs: uploads, at most one draw,
  // and at most the read-back of the whole of its target.
  std::vector<Copy> uploads_;
  std::optional<RecordedDraw> draw_;
  std::optional<Copy> readBack_;
  // The number of the recorded batch, which the objects it uses keep as their last use.
  std::uint64_t batch_ = 1;

  // Kept between draws so that frame passes allocate nothing: how each stage reads its
  // texture, each thread's window of each stage's lines and each thread's result lines.
  std::array<StageLines, D3DMAXSAMPLERSTAGES> stages_;
  std::vector<LineWindow> windows_;  // thread by thread, stage by stage
  std::vector<float> results_;
  std::vector<std::uint16_t> rowScratch_;  // each thread's output row, for a part of a row
  double slowdownShare_ = 0.0;  // of each draw's rows, filtered once more (test_slowdown.h)
  std::shared_ptr<WorkerPool> workers_ = SharedWorkerPool();
  PhaseClocks clocks_{workers_->Threads()};
};
