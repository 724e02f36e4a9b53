// SPDX-License-Identifier: Apache-2.0
// What one run of a sweep came to.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "measurement/calibration.h"
#include "measurement/sample_evidence.h"
#include "phase_times.h"
#include "sweep_plan.h"

enum class TRunStatus {
  NotRun,       // the sweep ended before it
  Running,      // being set up or timed
  Measured,     // all samples taken: Rate holds the best
  Stopped,      // the user stopped it: no rate
  Failed,       // a device call failed: no rate; Error and Message say which
  WrongOutput,  // the output checked before timing was not the reference model's: no rate
};

// One sample: frames rendered back to back and their summed pass time.
struct TSample {
  int32_t Frames = 0;
  double Seconds = 0.0;
  double Rate() const { return Frames / Seconds; }
  bool operator==(const TSample&) const = default;
};

// What the check of a run's output before timing found: the largest difference from the
// reference model over the samples compared, and where it lies.
struct TVerification {
  double WorstDifference = 0.0;  // in steps of the 16-bit scale
  int32_t SamplesCompared = 0;
  int32_t X = 0;  // output texel and channel of the worst
  int32_t Y = 0;
  int32_t Channel = 0;
  bool operator==(const TVerification&) const = default;
};

struct TRunResult {
  TRunStatus Status = TRunStatus::NotRun;
  double Rate = 0.0;  // frames per second, the best sample; set only when Measured
  // The first SamplesDone are taken. A run read from a result of the first version has a
  // rate without samples.
  std::array<TSample, kSamplesPerRun> Samples{};
  int32_t SamplesDone = 0;
  // When Failed: the result's name, "D3DERR_DEVICELOST"; when WrongOutput: "WRONG_OUTPUT".
  std::string Error;
  // When Failed: "D3DERR_INVALIDCALL in DrawPrimitive: the device refused the call", after
  // "device lost: " when the device was lost; when WrongOutput: the kernel, the worst
  // difference and where.
  std::string Message;
  std::optional<TVerification> Verification;  // when the output was checked
  // What the machine did during each sample taken, by sample, and its own speed measured
  // just before the run. Both explain the rate and never change it; a result of a version
  // before 3 has neither.
  std::vector<TSampleEvidence> Evidence;
  std::optional<TCalibration> Calibration;
  // The bands the timed passes split the draw into, each a submission of its own so that
  // none outlasts a driver's watchdog; 1 for a draw in one piece.
  int32_t Bands = 1;
  // Where the time went, by sample: the passes timed on the device right after it, none
  // after some (bench_thread.h). Empty where the device has no clock, and in a result of a
  // version before 5.
  std::vector<TPhaseTimes> Phases;
  bool operator==(const TRunResult&) const = default;

  // Failed because the device was lost: the host replaces the device and goes on.
  bool DeviceLost() const;
};

inline constexpr const char* kWrongOutputError = "WRONG_OUTPUT";
// The Error of a run that lost its device: the device layer's name of the result.
inline constexpr const char* kDeviceLostError = "D3DERR_DEVICELOST";

const char* RunStatusName(TRunStatus status);  // "measured", "not run", "wrong output", ...
// The status of a name RunStatusName gives; none for another name.
std::optional<TRunStatus> RunStatusOf(std::string_view name);

// The caption of the message that tells why a run ended the sweep: "D3DError" for a failed
// call, "Wrong output" for output that is not the reference model's.
const char* FailureCaption(TRunStatus status);
