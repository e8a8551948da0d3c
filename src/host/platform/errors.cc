// SPDX-License-Identifier: MIT
#include "host/platform/errors.h"

#include <cerrno>
#include <cstring>

namespace platform {

// Puts errno values into words and picks out those for a full disk or quota.
std::string describeError(int error) {
  return std::strerror(error);
}

bool diskFull(int error) {
#ifdef EDQUOT
  if (error == EDQUOT) return true;
#endif
  return error == ENOSPC;
}

}  // namespace platform
