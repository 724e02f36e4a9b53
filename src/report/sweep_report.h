// SPDX-License-Identifier: Apache-2.0
// The report of a sweep as lines of text, rendered from its results: what the window
// shows and the terminal prints, the same for a sweep under way, stopped or stored.
#pragma once

#include <string>
#include <vector>

#include "sweep_result.h"

// Rates carry `decimalSeparator`. A sweep under way or stopped has the lines of the runs
// measured so far, passing over a run that lost its device (no line, and its block and
// test no score); a complete one ends with the final table.
std::vector<std::string> ReportLines(const TSweepResult& sweep,
                                     const std::string& decimalSeparator);
