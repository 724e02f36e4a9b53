// SPDX-License-Identifier: Apache-2.0
#include "app/kernel_tool/frame_files.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

bool ReadFrameFile(const std::string& path, reference::Frame& frame, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "'" + path + "' cannot be read";
    return false;
  }
  // The file is read to its end, so the size check sees surplus bytes as well as missing ones. At
  // two bytes a sample, a frame of 768 samples needs exactly 1536 bytes.
  std::vector<char> bytes(std::istreambuf_iterator<char>(file), {});
  const std::size_t expected = frame.Samples.size() * 2;
  if (bytes.size() != expected) {
    error = "'" + path + "' holds " + std::to_string(bytes.size()) +
            " bytes where a frame of this size holds " + std::to_string(expected);
    return false;
  }
  // Reached only with equal sizes; on either failure above, the caller's samples stay as they
  // were.
  std::memcpy(frame.Samples.data(), bytes.data(), expected);
  return true;
}

bool WriteSamples(const std::string& path, std::span<const std::uint16_t> samples) {
  std::ofstream file(path, std::ios::binary);
  // After a failed open the stream is already in its failed state and this writes nothing, so the
  // open needs no test of its own.
  file.write(reinterpret_cast<const char*>(samples.data()),
             static_cast<std::streamsize>(samples.size_bytes()));
  return static_cast<bool>(file);
}
