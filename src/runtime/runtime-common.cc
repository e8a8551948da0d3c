// SPDX-License-Identifier: MIT
// The library functions that a program without a C library needs and that
// need nothing of the processor: for the DOS program and the web page's
// module, beside their own runtime-dos.cc and runtime-web.cc.
#include <cstddef>

extern "C" {

void* memcpy(void* to, const void* from, std::size_t n);

void* memmove(void* to, const void* from, std::size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (d <= s || d >= s + n) return memcpy(to, from, n);
  while (n-- > 0) d[n] = s[n];
  return to;
}

int memcmp(const void* a, const void* b, std::size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

}  // extern "C"
