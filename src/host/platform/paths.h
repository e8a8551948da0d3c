// SPDX-License-Identifier: MIT
// File names as the system writes them. A path is a string of bytes: on
// POSIX systems the system's own, on Windows UTF-8 of any length, which
// the -win32 files hand to the wide-character calls (text-win32.h).
#ifndef TRELVAN_HOST_PLATFORM_PATHS_H_
#define TRELVAN_HOST_PLATFORM_PATHS_H_

#include <string>

namespace platform {

// `name` inside directory `dir` ("." or "" for the current one).
std::string joinPath(const std::string& dir, const std::string& name);
// The directory that holds `path`.
std::string parentOf(const std::string& path);
// The absolute path with every symbolic link resolved; 0 or an errno value.
int resolve(const std::string& path, std::string& resolved);

}  // namespace platform

#endif  // TRELVAN_HOST_PLATFORM_PATHS_H_
