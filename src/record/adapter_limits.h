// SPDX-License-Identifier: Apache-2.0
// What the adapter itself can do, measured once per sweep before its first run on the
// device's own clock: the peak of the filter's arithmetic, and the bandwidth of uploading a
// frame and reading a target back at the sizes and formats of each test the sweep runs.
// A run's phases are measured against them (limit_shares.h).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// One test's frames as the sweep's size makes them. A bandwidth is none where its copies,
// however many were timed together, took too little of the device's time to be a figure.
struct TTransferLimits {
  int32_t TestPos = 0;        // the plan's test
  int64_t UploadBytes = 0;    // of one frame texture
  int64_t ReadBackBytes = 0;  // of one render target
  std::optional<double> UploadBytesPerSecond;
  std::optional<double> ReadBackBytesPerSecond;
  bool operator==(const TTransferLimits&) const = default;
};

// The peak is none where no draw of it took long enough on the device's clock to be timed.
struct TAdapterLimits {
  std::optional<double> CandidatesPerSecond;  // candidate samples weighed per second at the peak
  std::vector<TTransferLimits> Transfers;     // by test, in the plan's order
  double MeasuringSeconds = 0.0;              // what measuring them took, on the host's clock
  bool operator==(const TAdapterLimits&) const = default;

  const TTransferLimits* Transfer(int32_t testPos) const {
    for (const TTransferLimits& transfer : Transfers) {
      if (transfer.TestPos == testPos) {
        return &transfer;
      }
    }
    return nullptr;
  }
};
