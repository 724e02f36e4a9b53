// SPDX-License-Identifier: Apache-2.0
#include "host_facts_reader.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened gives an empty text, which Field then searches without finding
// anything.
std::string ReadFile(const char* path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The value of the first line "<key><separator><value>" of `text`.
std::string_view Field(std::string_view text, std::string_view key, char separator) {
  // The split is at the first separator, so later ones stay in the value. For "model name\t: X"
  // the key is trimmed to "model name" and the value to "X". The result is a view into `text`, so
  // callers copy it while that text lives.
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    const size_t split = line.find(separator);
    if (split != std::string_view::npos && Trim(line.substr(0, split)) == key) {
      return Trim(line.substr(split + 1));
    }
    // A last line without a newline has `end` equal to the size; the minimum then removes just
    // what is left and the loop ends.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return {};
}

}  // namespace

std::string ProcessorModel(std::string_view cpuinfo) {
  std::string_view model = Field(cpuinfo, "model name", ':');
  return std::string(model.empty() ? Field(cpuinfo, "Model", ':') : model);
}

std::string OsPrettyName(std::string_view osRelease) {
  std::string_view name = Field(osRelease, "PRETTY_NAME", '=');
  // The length test keeps front() and back() off an empty value and leaves a lone quote as it is.
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
      name.back() == name.front()) {
    name = name.substr(1, name.size() - 2);
  }
  return std::string(name);
}

THostFacts ReadHostFacts() {
  THostFacts facts;
  facts.Processor = ProcessorModel(ReadFile("/proc/cpuinfo"));
  facts.LogicalCores = std::max(0L, sysconf(_SC_NPROCESSORS_ONLN));
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 for an unknown value, hence the sign tests. The cast comes before the
  // product, so a 32-bit long cannot overflow: 4194304 pages of 4096 bytes give 17179869184.
  facts.MemoryBytes = pages > 0 && pageSize > 0 ? static_cast<int64_t>(pages) * pageSize : 0;
  facts.Os = OsPrettyName(ReadFile("/etc/os-release"));
  utsname names{};
  facts.Kernel = uname(&names) == 0 ? names.release : "";
  return facts;
}
