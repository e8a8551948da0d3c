// SPDX-License-Identifier: MIT
#include <windows.h>

#include <cerrno>

#include "host/platform/paths.h"

namespace platform {

int resolve(const std::string& path, std::string& resolved) {
  char buffer[MAX_PATH];
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  // It fails only on a name it cannot take apart.
  if (n == 0 || n >= sizeof buffer) return n == 0 ? EINVAL : ENAMETOOLONG;
  resolved.assign(buffer, n);
  return 0;
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  const char last = dir.back();
  return last == '/' || last == '\\' || last == ':' ? dir + name : dir + "\\" + name;
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace platform
