// SPDX-License-Identifier: Apache-2.0
// The catalogue's rows, as test_catalogue.def states them.
#include "catalogue/test_catalogue.h"

// Expands each row of the .def file into a TTestInfo. CatalogueRow can index by family because the
// enum expands the same rows in the same order.
const std::array<TTestInfo, std::size(kFamilyFrameFormats)> TestInfos = {{
#define TALUVIC_TEST(family, mode, name, prefix, in, out, layout, largestT) \
  {mode, name, prefix, D3DFMT_##in, D3DFMT_##out, layout, TKernelFamily::family, largestT},
#include "catalogue/test_catalogue.def"
#undef TALUVIC_TEST
}};

const TTestInfo& CatalogueRow(TKernelFamily family) {
  return TestInfos[static_cast<std::size_t>(family)];
}
