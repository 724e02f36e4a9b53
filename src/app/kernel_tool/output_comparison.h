// How far a device's output lies from the reference model, in steps of the 16-bit scale.
#pragma once

#include "app/kernel_tool/kernel_run.h"
#include "reference/filter.h"

struct LargestDifference {
  double Steps = 0.0;  // |stored - 65535 * reference|; a correct store is within 0.5
  int X = 0;
  int Y = 0;
  int Channel = 0;
};

LargestDifference CompareWithReference(const KernelOutput& output,
                                       const reference::Output& expected);
