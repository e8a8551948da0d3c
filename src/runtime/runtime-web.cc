// SPDX-License-Identifier: MIT
// The copies, fills and scans that the code calls, and that the compiler
// may also call on its own, for the web page's module, which has no C
// library. runtime-common.cc has the rest.
#include <cstddef>

extern "C" {

void* memcpy(void* to, const void* from, std::size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
  return to;
}

void* memset(void* to, int value, std::size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(value);
  return to;
}

void* memchr(const void* from, int value, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(from);
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(p + i);
  }
  return nullptr;
}

}  // extern "C"
