// SPDX-License-Identifier: Apache-2.0
#include "d3d9/cpu/device.h"

#include <time.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <numeric>
#include <system_error>

#include "d3d9/cpu/ceiling.h"
#include "d3d9/cpu/pixel_shader.h"
#include "d3d9/cpu/simd.h"
#include "d3d9/cpu/texture.h"
#include "d3d9/cpu/vertex_buffer.h"

namespace {

// The most samples a thread copies at a time.
constexpr std::size_t kCopyPiece = 16384;

// On every thread: one alone would not reach the memory's speed. The pieces are as many
// for each thread, so that each thread copies the share of the image whose lines it draws
// (the pool's blocks), which its caches hold.
// The calling thread's processor time.
double ThreadProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Pieces of a copy of `from`: a whole number for each thread.
std::size_t CopyPieces(const WorkerPool& workers, const CpuTexture& from) {
  const std::size_t count = from.SampleCount();
  const auto threads = static_cast<std::size_t>(workers.Threads());
  return threads * ((count + threads * kCopyPiece - 1) / (threads * kCopyPiece));
}

void CopySamples(WorkerPool& workers, const CpuTexture& from, CpuTexture& to, PhaseClocks& clocks,
                 PhaseClocks::Phase phase) {
  const std::size_t pieces = CopyPieces(workers, from);
  const auto start = std::chrono::steady_clock::now();
  workers.Run(static_cast<int>(pieces), [&](int thread, int k) {
    PhaseClocks::Lap lap = clocks.Now();
    from.CopyShareTo(to, k, pieces);
    clocks.Add(thread, phase, lap);
  });
  clocks.EndJob(std::chrono::steady_clock::now() - start);
}

}  // namespace

HRESULT CpuDevice::Create(ComPtr<IDirect3D9> direct3d, bool multithreaded, double slowdownShare,
                          IDirect3DDevice9** device) {
  if (device == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  try {
    auto* cpu = new CpuDevice(std::move(direct3d), multithreaded);
    cpu->slowdownShare_ = slowdownShare;
    *device = cpu;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::system_error&) {
    return E_OUTOFMEMORY;  // the system has no threads to spare
  }
  return D3D_OK;
}

HRESULT CpuDevice::NewTexture(const D3DSURFACE_DESC& desc, IDirect3DTexture9** texture) {
  return CpuTexture::Create(*this, desc, texture);
}

HRESULT CpuDevice::NewVertexBuffer(UINT length, IDirect3DVertexBuffer9** buffer) {
  return CpuVertexBuffer::Create(*this, length, buffer);
}

HRESULT CpuDevice::NewPixelShader(const D3DPIXELSHADERCODE& code, IDirect3DPixelShader9** shader) {
  // The shader keeps a reference to *code.Native rather than a copy, so the kernel must outlive
  // it.
  if (code.Native == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *shader = new (std::nothrow) CpuPixelShader(*this, *code.Native);
  return *shader != nullptr ? D3D_OK : E_OUTOFMEMORY;
}

UINT CpuDevice::MaxTextureSide() const {
  return kCpuMaxTextureSide;
}

HRESULT CpuDevice::Upload(TextureCore& from, TextureCore& to) {
  auto& destination = static_cast<CpuTexture&>(to);
  // The recorded draw may read the destination's samples as they were.
  if (draw_) {
    RunRecorded();
  }
  // A second upload into a texture before it is read replaces the first whole.
  Copy* upload = UploadInto(destination);
  if (upload == nullptr) {
    upload = &uploads_.emplace_back(Copy{nullptr, &destination});
  }
  upload->From = &static_cast<CpuTexture&>(from);
  Mark(from);
  Mark(destination);
  return D3D_OK;
}

HRESULT CpuDevice::ReadBack(TextureCore& from, TextureCore& to) {
  auto& source = static_cast<CpuTexture&>(from);
  auto& destination = static_cast<CpuTexture&>(to);
  // Folded into the draw when each of its rows is a row of the target, which the row's
  // own item writes before it reads it back, and when no stage reads the destination.
  const bool wholeTarget = draw_ && draw_->Target == &source && draw_->Rect.WholeRowsOf(source) &&
                           draw_->Rect.Top == 0 &&
                           draw_->Rect.Bottom == static_cast<int>(source.Desc().Height);
  if (wholeTarget && !readBack_ &&
      std::none_of(uploads_.begin(), uploads_.end(),
                   [&](const Copy& upload) { return upload.From == &destination; })) {
    readBack_ = Copy{&source, &destination};
    Mark(destination);
    return D3D_OK;
  }
  RunRecorded();
  CopySamples(*workers_, source, destination, clocks_, PhaseClocks::kReadBack);
  return D3D_OK;
}

HRESULT CpuDevice::Settle(std::uint64_t lastUse) {
  if (lastUse == batch_) {
    RunRecorded();
  }
  return D3D_OK;
}

HRESULT CpuDevice::Finish() {
  RunRecorded();
  return D3D_OK;
}

void CpuDevice::TimeSubmissions(bool on) {
  auto lock = Lock();
  clocks_.Run(on);
}

void CpuDevice::GetPhaseTimes(D3DPHASETIMES* times) {
  auto lock = Lock();
  *times = clocks_.Take();
}

HRESULT CpuDevice::MeasureArithmeticPeak(double seconds, double* candidatesPerSecond) {
  if (!candidatesPerSecond || !(seconds > 0.0)) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  RunRecorded();
  using Clock = std::chrono::steady_clock;
  // Each thread's best call of 0.2 ms or more of its own processor time, summed over the
  // threads: what the threads do while they run, which another process's load does not
  // lower, as it lowers a pass's filter time on the steady clock.
  constexpr double kShortestCallSeconds = 200e-6;
  const auto threads = static_cast<std::size_t>(workers_->Threads());
  std::vector<float> sinks(threads);
  std::vector<double> best(threads);
  std::vector<double> took(threads);
  std::int64_t iterations = 1024;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  bool timed = false;
  while (Clock::now() < end || !timed) {
    workers_->Run(static_cast<int>(threads), [&](int thread, int) {
      const double start = ThreadProcessorSeconds();
      sinks[static_cast<std::size_t>(thread)] += cpu_simd::CeilingLoop(iterations);
      took[static_cast<std::size_t>(thread)] = ThreadProcessorSeconds() - start;
    });
    if (*std::min_element(took.begin(), took.end()) < kShortestCallSeconds) {
      iterations *= 2;
      continue;
    }
    timed = true;
    const double candidates = static_cast<double>(iterations) * cpu_simd::Lanes();
    for (std::size_t thread = 0; thread < threads; ++thread) {
      best[thread] = std::max(best[thread], candidates / took[thread]);
    }
  }
  // The sums are read, so that no call's arithmetic can be left out.
  volatile float kept = 0.0f;
  for (const float sink : sinks) {
    kept = kept + sink;
  }
  *candidatesPerSecond = std::accumulate(best.begin(), best.end(), 0.0);
  return D3D_OK;
}

HRESULT CpuDevice::CopyBandwidth(TextureCore& from, TextureCore& to, double seconds,
                                 double* bytesPerSecond) {
  RunRecorded();
  using Clock = std::chrono::steady_clock;
  const auto& source = static_cast<const CpuTexture&>(from);
  auto& destination = static_cast<CpuTexture&>(to);
  const std::size_t pieces = CopyPieces(*workers_, source);
  const auto threads = static_cast<std::size_t>(workers_->Threads());
  // A draw's job gives its copies the share of its time the threads spent copying: with
  // every thread busy throughout, the mean thread's copying time. So a round's time here,
  // each round one copy, as a draw's: a longer round would be preempted more often on a
  // shared machine than the draw's copies are.
  std::vector<Clock::duration> copying(threads);
  const double bytes = static_cast<double>(source.SampleCount() * sizeof(std::uint16_t));
  double best = 0.0;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  do {
    std::fill(copying.begin(), copying.end(), Clock::duration{});
    workers_->Run(static_cast<int>(pieces), [&](int thread, int k) {
      const auto start = Clock::now();
      source.CopyShareTo(destination, static_cast<std::size_t>(k), pieces);
      copying[static_cast<std::size_t>(thread)] += Clock::now() - start;
    });
    const Clock::duration all = std::accumulate(copying.begin(), copying.end(), Clock::duration{});
    if (all > Clock::duration::zero()) {
      best = std::max(
          best, bytes * static_cast<double>(threads) / std::chrono::duration<double>(all).count());
    }
  } while (Clock::now() < end);
  // 0 where no round took any time on the clock: no figure.
  *bytesPerSecond = best;
  return D3D_OK;
}

void CpuDevice::Mark(DeviceChild& object) const {
  object.lastUse = batch_;
}

CpuDevice::Copy* CpuDevice::UploadInto(const CpuTexture& texture) {
  const auto upload = std::find_if(uploads_.begin(), uploads_.end(),
                                   [&](const Copy& copy) { return copy.To == &texture; });
  return upload != uploads_.end() ? &*upload : nullptr;
}

void CpuDevice::RunRecorded() {
  if (draw_) {
    RunDraw(*draw_);
  } else {
    for (const Copy& upload : uploads_) {
      CopySamples(*workers_, *upload.From, *upload.To, clocks_, PhaseClocks::kUpload);
    }
  }
  uploads_.clear();
  draw_.reset();
  readBack_.reset();
  ++batch_;
}
