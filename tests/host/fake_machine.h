// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>

#include "machine_probe.h"

// A machine read at no cost: a fixed calibration, and snapshots whose clocks advance by
// one second per read. `Calls`, when set, is told of each read on the worker's thread.
class TFakeMachine final : public TMachineProbe {
 public:
  TCalibration Calibrate() override {
    Tell("calibrate");
    return {1e9, 2, 0.03, 1};
  }
  TMachineSnapshot Snapshot() override {
    Tell("snapshot");
    FSeconds += 1.0;
    return {.WallSeconds = FSeconds, .ProcessCpuSeconds = FSeconds};
  }

  std::function<void(const std::string&)> Calls;

 private:
  void Tell(const std::string& call) {
    if (Calls) {
      Calls(call);
    }
  }

  double FSeconds = 0.0;  // read on the worker's thread only
};
