// SPDX-License-Identifier: Apache-2.0
#include "file_kind.h"

// Words the message for a path whose `mode` the caller found not to be a regular file. A link is
// recognised only in a mode from `lstat`, since `stat` follows it.
std::string NotRegularFile(const std::string& path, mode_t mode) {
  const char* kind = S_ISDIR(mode)    ? "a directory"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISFIFO(mode) ? "a FIFO"
                     : S_ISSOCK(mode) ? "a socket"
                     : S_ISLNK(mode)  ? "a symbolic link"
                                      : "a special file";
  return "'" + path + "' is " + kind + ", not a regular file" +
         (S_ISLNK(mode) ? "; name the file it points to" : "");
}
