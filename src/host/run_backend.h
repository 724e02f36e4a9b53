// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>

#include "adapter_facts.h"
#include "adapter_limits.h"
#include "bench_thread.h"
#include "catalogue/test_catalogue.h"
#include "run_geometry.h"
#include "sweep_plan.h"

// What one measured run is: the test, the frame size and the two radii.
struct TRunParams {
  const TTestInfo& Test;
  int32_t FrameWidth;
  int32_t FrameHeight;
  int32_t Radius;      // spatial radius r, 1 to 4
  int32_t Temporal;    // temporal radius t, 0 to 2
  bool Verify = true;  // check the output against the reference model before timing
};

// A run ready to be timed, or why it cannot be.
struct TRunSetup {
  TFramePass Pass;     // empty when the run cannot be measured
  TRunResult Failure;  // then: a failed or wrong-output run that says why
  std::optional<TVerification> Verification = std::nullopt;  // when checked and passed
  int32_t Bands = 1;   // of the timed passes' draw, each a submission of its own
  TPhaseClock Phases;  // empty where the device cannot time its phases
};

// The adapter's own limits, or why there are none.
struct TLimitsMeasuring {
  std::optional<TAdapterLimits> Limits;  // none where the device has no clock of its own
  std::string Problem;                   // the failed call's message, when one failed
};

// The GPU side of the sweep as the controller sees it.
class TRunBackend {
 public:
  virtual ~TRunBackend() = default;
  // Builds the GPU state of one run and, when asked, checks one pass of its output; returns
  // its frame pass, or why it cannot be timed.
  virtual TRunSetup SetupRun(const TRunParams& params) = 0;
  // The adapter's own limits for the plan's runs at that frame size, measured on its
  // device; may run on the worker's thread, between one run's setup and its passes.
  virtual TLimitsMeasuring MeasureLimits(const TSweepPlan& plan, int32_t frameWidth,
                                         int32_t frameHeight) = 0;
  // The adapter as results record it; its name heads the final table.
  virtual TAdapterFacts Adapter() = 0;
  // The percent of more work than it counts the adapter does in each pass, as its identifier
  // names it (the adapter TALUVIC_SLOWDOWN slows); none for every other adapter.
  virtual std::optional<double> SlowdownPercent() = 0;
  // The largest texture the device can make.
  virtual TTextureSize MaxTextureSize() = 0;
  // After a run lost the device: releases everything made on it and makes a new device on
  // the same adapter. False when none can be made: the user has been told why, and no run
  // may be set up.
  virtual bool ReplaceDevice() = 0;
};
