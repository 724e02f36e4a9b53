// The machine a sweep ran on, as result files record it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct THostFacts {
  std::string Processor;  // the processor's model name
  int32_t LogicalCores = 0;
  int64_t MemoryBytes = 0;
  std::string Os;      // "Debian GNU/Linux 12 (bookworm)"
  std::string Kernel;  // the running kernel's release
};

// From /proc/cpuinfo, sysconf, /etc/os-release and uname; a fact that cannot be read
// stays empty or 0.
THostFacts ReadHostFacts();

// The first "model name" (x86) or "Model" (ARM) of /proc/cpuinfo text.
std::string ProcessorModel(std::string_view cpuinfo);

// PRETTY_NAME of os-release text, unquoted.
std::string OsPrettyName(std::string_view osRelease);
