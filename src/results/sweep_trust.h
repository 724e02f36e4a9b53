// SPDX-License-Identifier: Apache-2.0
// How far an ended sweep's rates can be trusted, in one line of words for the terminal and
// the window alike.
#pragma once

#include <string>

#include "sweep_result.h"

// The trust line of the measured runs that have samples: "steady: every rate within ±2%",
// or which runs the machine was busy during; empty when there is no such run.
std::string SweepTrustLine(const TSweepResult& sweep);
