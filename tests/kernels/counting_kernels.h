// SPDX-License-Identifier: Apache-2.0
// The kernels compiled with TALUVIC_COUNT: each writes (fetches / 65535,
// exponentials / 65535, 0, 0), its own counts, for every output texel.
#pragma once

#include "kernels/resource_table.h"

const ResourceTable& CountingKernels();
