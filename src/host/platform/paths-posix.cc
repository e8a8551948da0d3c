// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstdlib>

#include "host/platform/paths.h"

namespace platform {

// Joins and splits names at '/' as plain text; only resolve asks the file system, so its path must
// exist.
int resolve(const std::string& path, std::string& resolved) {
  char* r = realpath(path.c_str(), nullptr);
  if (r == nullptr) return errno;
  resolved = r;
  std::free(r);
  return 0;
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/etc" keeps its slash and gives "/", while "a/b" gives "a".
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace platform
