// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>

#include "machine_probe.h"

inline const TCalibration kFakeCalibration{.StepsPerSecond = 1e9,
                                           .Threads = 2,
                                           .Seconds = 0.03,
                                           .FilterCandidatesPerSecond = 4e9,
                                           .Checksum = 1};

// A machine read at no cost: a fixed calibration, and snapshots whose clocks advance by
// one second per read. `Calls`, when set, is told of each read on the worker's thread.
class TFakeMachine final : public TMachineProbe {
 public:
  TCalibration Calibrate() override {
    Tell("calibrate");
    return kFakeCalibration;
  }
  TMachineSnapshot Snapshot() override {
    Tell("snapshot");
    FSeconds += 1.0;
    TMachineSnapshot snapshot;
    snapshot.WallSeconds = FSeconds;
    snapshot.ProcessCpuSeconds = FSeconds;
    return snapshot;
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
