// SPDX-License-Identifier: Apache-2.0
// The process's resident memory as the kernel counts it (/proc/self/status), in MB.
#pragma once

double ResidentMegabytes();
// The most it has been since the process started.
double PeakResidentMegabytes();
