// SPDX-License-Identifier: Apache-2.0
#include "resident_memory.h"

#include <fstream>
#include <string>

namespace {

// A line "<field>   123456 kB" of /proc/self/status, in MB; 0 when there is none.
double StatusMegabytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  while (status >> name) {
    if (name == field) {
      double kilobytes = 0.0;
      status >> kilobytes;
      return kilobytes / 1024.0;
    }
    std::getline(status, name);
  }
  return 0.0;
}

}  // namespace

double ResidentMegabytes() {
  return StatusMegabytes("VmRSS:");
}

double PeakResidentMegabytes() {
  return StatusMegabytes("VmHWM:");
}
