# SPDX-License-Identifier: Apache-2.0
# The device wrapper and texture wrappers, over the device layer.
add_library(taluvic_gpu_context STATIC gpu_context.cpp)
target_include_directories(taluvic_gpu_context PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(taluvic_gpu_context PUBLIC taluvic_d3d9)
