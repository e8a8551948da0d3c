// SPDX-License-Identifier: MIT
// Process-wide settings that the rest of the program relies on.
#ifndef TRELVAN_HOST_PLATFORM_PROCESS_H_
#define TRELVAN_HOST_PLATFORM_PROCESS_H_

namespace platform {

// Readies the process at start: the signals' start-up settings, and
// /dev/null in place of a standard stream that is closed.
void prepareProcess();

// Just before the program ends with its status. On Windows, when the
// program has a console of its own (it was started from Explorer, whose
// window closes the moment it ends), asks for a key first, so that what it
// said can be read; in a Command Prompt or with redirected streams it does
// not wait. Elsewhere it does nothing.
void finishProcess();

}  // namespace platform

#endif  // TRELVAN_HOST_PLATFORM_PROCESS_H_
