// SPDX-License-Identifier: Apache-2.0
// The stored sweeps, of this machine or of the fleet, as a table for a terminal, newest
// first: a line of figures per sweep and under it its tests, by name and by catalogue row,
// and the adapter's name.
#pragma once

#include <string>
#include <vector>

#include "sweep_line.h"

// At most `width` characters a line (the second line is shortened when longer). Totals
// of 100000 and more are given in thousands ("123k") so that four tests fit.
std::vector<std::string> HistoryLines(const std::vector<TSweepLine>& history, size_t width = 80);

// The same for the fleet's sweeps, with the host each came from and the first 8 digits of
// its id (enough to name it to --compare).
std::vector<std::string> FleetHistoryLines(const std::vector<TSweepLine>& history,
                                           size_t width = 80);
