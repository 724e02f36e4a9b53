#include "test_catalogue.h"

const std::array<TTestInfo, 4> TestInfos = {{
    {0, "Test1 Ver.110220", "PS1", kFormatA16B16G16R16, kFormatA16B16G16R16, 0},
    {0, "Test2 Ver.110227A", "PS2", kFormatL16, kFormatA16B16G16R16, 0},
    {0, "Test3 Ver.110227B", "PS3", kFormatG16R16, kFormatA16B16G16R16, 0},
    {1, "Test4 Ver.110423C", "PS4", kFormatG16R16, kFormatA16B16G16R16, 2},
}};
