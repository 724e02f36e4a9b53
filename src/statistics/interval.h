// SPDX-License-Identifier: Apache-2.0
// A range a quantity lies in at a stated confidence.
#pragma once

struct TInterval {
  double Low = 0.0;
  double High = 0.0;

  bool Contains(double value) const { return Low <= value && value <= High; }
};
