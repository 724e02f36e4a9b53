# SPDX-License-Identifier: Apache-2.0
# The Vulkan implementations the device tests run on, each picked by its manifest. A test
# program run on one whose manifest is missing skips every test and says why
# (validation.cpp), so a machine without it shows skips, never passes.
#   lavapipe     Mesa's, on the processor (mesa-vulkan-drivers)
#   swiftshader  a second one on the processor with its own shader compiler (chromium)
#   mock         executes nothing, but lays its memory out as a discrete GPU does (chromium)
set(TALUVIC_TEST_ICD_lavapipe "/usr/share/vulkan/icd.d/lvp_icd.${CMAKE_SYSTEM_PROCESSOR}.json")
set(TALUVIC_TEST_ICD_swiftshader "/usr/lib/chromium/vk_swiftshader_icd.json")
# The mock driver comes without a manifest: one is written beside the tests.
set(mock_library "/usr/lib/chromium/libVkICD_mock_icd.so")
set(TALUVIC_TEST_ICD_mock "${CMAKE_BINARY_DIR}/tests/mock_icd.json")
if(EXISTS "${mock_library}")
  file(WRITE "${TALUVIC_TEST_ICD_mock}"
    "{\"file_format_version\": \"1.0.0\", \"ICD\": "
    "{\"library_path\": \"${mock_library}\", \"api_version\": \"1.3.0\"}}\n")
else()
  file(REMOVE "${TALUVIC_TEST_ICD_mock}")
endif()

# The validation layer's best-practices checks, with every vendor's: what costs a GPU time.
set(TALUVIC_BEST_PRACTICES
  "VK_VALIDATION_FEATURE_ENABLE_BEST_PRACTICES_EXT:VALIDATION_CHECK_ENABLE_VENDOR_SPECIFIC_ALL")

# Discovers the tests of `target` once per implementation named after IMPLEMENTATIONS, each
# test's name ending in .<implementation>, and once more per implementation named after
# BEST_PRACTICES with the best-practices checks on, ending in .best_practices_<implementation>;
# LABELS (one label) on every one.
function(taluvic_discover_device_tests target)
  # SERIAL: tests that time the device against its own limits, which the rest of the suite's
  # load would move between two measurings; they run with no other test beside them.
  cmake_parse_arguments(PARSE_ARGV 1 arg "SERIAL" "LABELS" "IMPLEMENTATIONS;BEST_PRACTICES")
  set(serial FALSE)
  if(arg_SERIAL)
    set(serial TRUE)
  endif()
  foreach(implementation IN LISTS arg_IMPLEMENTATIONS)
    gtest_discover_tests(${target} TEST_SUFFIX ".${implementation}"
      PROPERTIES LABELS "${arg_LABELS}" SKIP_RETURN_CODE 77 RUN_SERIAL ${serial}
                 ENVIRONMENT "TALUVIC_TEST_ICD=${TALUVIC_TEST_ICD_${implementation}}")
  endforeach()
  foreach(implementation IN LISTS arg_BEST_PRACTICES)
    gtest_discover_tests(${target} TEST_SUFFIX ".best_practices_${implementation}"
      PROPERTIES LABELS "${arg_LABELS}" SKIP_RETURN_CODE 77
                 ENVIRONMENT "TALUVIC_TEST_ICD=${TALUVIC_TEST_ICD_${implementation}}"
                 # A property of its own: a second variable in ENVIRONMENT would not reach
                 # the test through gtest_discover_tests.
                 ENVIRONMENT_MODIFICATION "VK_LAYER_ENABLES=set:${TALUVIC_BEST_PRACTICES}")
  endforeach()
endfunction()
