// SPDX-License-Identifier: Apache-2.0
// The facts of the machine a sweep runs on, read from the machine.
#pragma once

#include <string>
#include <string_view>

#include "host_facts.h"

// From /proc/cpuinfo, sysconf, /etc/os-release and uname; each fact is given, as an empty
// text or 0 when it cannot be read.
THostFacts ReadHostFacts();

// The first "model name" (x86) or "Model" (ARM) of /proc/cpuinfo text.
std::string ProcessorModel(std::string_view cpuinfo);

// PRETTY_NAME of os-release text, unquoted.
std::string OsPrettyName(std::string_view osRelease);
