// SPDX-License-Identifier: MIT
// The words for the errno values that the platform layer returns.
#ifndef TRELVAN_HOST_PLATFORM_ERRORS_H_
#define TRELVAN_HOST_PLATFORM_ERRORS_H_

#include <string>

namespace platform {

// The system's text for an error value.
std::string describeError(int error);
// True for the error values that mean the disk (or the user's quota) is full.
bool diskFull(int error);

}  // namespace platform

#endif  // TRELVAN_HOST_PLATFORM_ERRORS_H_
