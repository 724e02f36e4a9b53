// SPDX-License-Identifier: Apache-2.0
// The owner of an open file descriptor: closed when the owner goes.
#pragma once

#include <unistd.h>

#include <utility>

class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) : FFd(fd) {}
  ~TFileDescriptor() {
    if (FFd >= 0) {
      close(FFd);
    }
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  int Get() const { return FFd; }
  // False, with errno set, when the close reports an error of the writes before it.
  bool Close() { return close(std::exchange(FFd, -1)) == 0; }

 private:
  int FFd;
};
