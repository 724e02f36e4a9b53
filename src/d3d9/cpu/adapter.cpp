// SPDX-License-Identifier: Apache-2.0
#include "d3d9/cpu/adapter.h"

#include <fstream>
#include <string>

#include "d3d9/cpu/device.h"
#include "d3d9/cpu/simd.h"
#include "d3d9/cpu/worker_pool.h"

namespace {

// The processor's model name as the system reports it.
std::string ProcessorName() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) {
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos && colon + 2 <= line.size()) {
        return line.substr(colon + 2);
      }
    }
  }
  return "Processor";
}

}  // namespace

D3DADAPTER_IDENTIFIER9 CpuAdapterIdentifier() {
  D3DADAPTER_IDENTIFIER9 identifier{};
  identifier.Description = ProcessorName() + " (" + std::to_string(ProcessorThreads()) +
                           " threads, " + cpu_simd::TargetName() + ")";
  // "taluvic-cpu-dev" in ASCII.
  identifier.DeviceIdentifier = {0x74, 0x61, 0x6c, 0x75, 0x76, 0x69, 0x63, 0x2d,
                                 0x63, 0x70, 0x75, 0x2d, 0x64, 0x65, 0x76, 0x00};
  identifier.Kind = D3DADAPTERKIND::Processor;
  identifier.Driver = "Taluvic CPU device";
  // The device is this program's own code: its version tells results of one CPU device
  // apart from another's.
  identifier.DriverVersion = TALUVIC_VERSION;
  // Its phase clocks are the host's steady clock.
  identifier.HostClock = "CLOCK_MONOTONIC";
  return identifier;
}

HRESULT CreateCpuDevice(ComPtr<IDirect3D9> direct3d, bool multithreaded, double slowdownShare,
                        IDirect3DDevice9** device) {
  return CpuDevice::Create(std::move(direct3d), multithreaded, slowdownShare, device);
}
