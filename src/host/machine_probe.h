// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "filter_calibration.h"
#include "measurement/calibration.h"
#include "measurement/machine_snapshot.h"

// What the measurement worker reads of the machine around its timing: the machine's own
// speed before a run, and what it was doing before and after each sample. Tests substitute
// a fake, as they do for the clock.
class TMachineProbe {
 public:
  virtual ~TMachineProbe() = default;
  virtual TCalibration Calibrate() = 0;
  virtual TMachineSnapshot Snapshot() = 0;
};

// This machine: its calibration loops, its /proc and /sys.
class TSystemProbe final : public TMachineProbe {
 public:
  TCalibration Calibrate() override {
    TCalibration calibration = ::Calibrate();
    calibration.FilterCandidatesPerSecond = FFilter.CandidatesPerSecond();
    return calibration;
  }
  TMachineSnapshot Snapshot() override { return TakeMachineSnapshot(); }

 private:
  TFilterCalibration FFilter;
};
