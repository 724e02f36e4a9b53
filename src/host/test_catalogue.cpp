/*
 * The table of tests, addressed by row number, and the rule that gives a row of Mode 1 a kernel
 * radius one above kMaxTemporal.
 */
#include "test_catalogue.h"

#include "sweep_plan.h"

const std::array<TTestInfo, 4> TestInfos = {{
    {0, "Test1 Ver.110220", "PS1", D3DFMT_A16B16G16R16, D3DFMT_A16B16G16R16, 0},
    {0, "Test2 Ver.110227A", "PS2", D3DFMT_L16, D3DFMT_A16B16G16R16, 0},
    {0, "Test3 Ver.110227B", "PS3", D3DFMT_G16R16, D3DFMT_A16B16G16R16, 0},
    {1, "Test4 Ver.110423C", "PS4", D3DFMT_G16R16, D3DFMT_A16B16G16R16, 2},
}};

int32_t LargestKernelTemporal(const TTestInfo& test) {
  return test.Mode == 1 ? kMaxTemporal + 1 : kMaxTemporal;
}
