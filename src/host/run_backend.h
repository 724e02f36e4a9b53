#pragma once

#include <string>

#include "bench_thread.h"
#include "test_catalogue.h"

// What one measured run is: the test, the frame size and the two radii.
struct TRunParams {
  const TTestInfo& Test;
  int32_t FrameWidth;
  int32_t FrameHeight;
  int32_t Radius;    // spatial radius r, 1 to 4
  int32_t Temporal;  // temporal radius t, 0 to 2
};

// The GPU side of the sweep as the controller sees it.
class TRunBackend {
 public:
  virtual ~TRunBackend() = default;
  // Builds the GPU state of one run and returns its frame pass. An empty pass
  // means the run cannot be measured; the backend has already told the user
  // why, and the controller stops the sweep.
  virtual TFramePass SetupRun(const TRunParams& params) = 0;
  // The adapter line of the final table.
  virtual std::string AdapterDescription() = 0;
};
