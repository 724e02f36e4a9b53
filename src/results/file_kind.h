// SPDX-License-Identifier: Apache-2.0
// What a path names, in words for a message, when it is not a regular file.
#pragma once

#include <sys/stat.h>

#include <string>

// "'x' is a FIFO, not a regular file"; a symbolic link is told to name the file it points
// to.
std::string NotRegularFile(const std::string& path, mode_t mode);
