// SPDX-License-Identifier: MIT
#include <windows.h>

#include <cerrno>

#include "host/platform/paths.h"
#include "host/platform/text-win32.h"

namespace platform {

// Joins and splits UTF-8 names as plain text, with either slash as separator; only resolve goes
// through wide characters.
int resolve(const std::string& path, std::string& resolved) {
  // It fails only on a name it cannot take apart.
  std::wstring full;
  if (!fullPath(wideOf(path), full)) return EINVAL;
  resolved = utf8Of(full);
  return 0;
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  const char last = dir.back();
  // Nothing goes after a colon: "C:\x" is not the same place as "C:x".
  return last == '/' || last == '\\' || last == ':' ? dir + name : dir + "\\" + name;
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  // "\a" keeps its slash and gives "\".
  return path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace platform
