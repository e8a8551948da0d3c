// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/platform/process.h"
#include "host/platform/signals.h"

namespace platform {

void prepareProcess() {
  prepareSignals();
  // A standard stream that was closed would otherwise be the descriptor the
  // next open returns, and the lock file could end up as standard output.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }
}

void finishProcess() {}

}  // namespace platform
