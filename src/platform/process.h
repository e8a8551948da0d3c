// SPDX-License-Identifier: MIT
// Process-wide settings that the rest of the program relies on.
#ifndef TRELVAN_PLATFORM_PROCESS_H_
#define TRELVAN_PLATFORM_PROCESS_H_

namespace platform {

// Readies the process at start: the signals' start-up settings, and
// /dev/null in place of a standard stream that is closed.
void prepareProcess();

}  // namespace platform

#endif  // TRELVAN_PLATFORM_PROCESS_H_
