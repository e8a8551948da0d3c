// SPDX-License-Identifier: MIT
#include <windows.h>

#include "platform/process.h"

namespace platform {

void prepareProcess() {
  // Report a missing or unready disk as an error, not in a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

}  // namespace platform
