// SPDX-License-Identifier: Apache-2.0
// The line after a sweep that says how close its runs came to the adapter's own limits
// (limit_shares.h), beside the one that says where their time went.
#pragma once

#include <string>

#include "limit_shares.h"
#include "sweep_result.h"

// "filter at N% of this device's arithmetic peak; upload at N% and read-back at N% of its
// bandwidth", in whole percents, each part only where the sweep has its share; empty when
// no run can be measured against the limits.
std::string LimitSharesLine(const TSweepResult& sweep);

// The same words for one run's shares, or for any others.
std::string LimitSharesText(const TLimitShares& shares);
