// SPDX-License-Identifier: MIT
// The copies, fills and scans that the code calls, and that the compiler
// may also call on its own, for the DOS program, which has no C library:
// one string instruction each. runtime-common.cc has the rest.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* to, const void* from, std::size_t n) {
  void* d = to;
  asm volatile("rep movsb" : "+D"(d), "+S"(from), "+c"(n) : : "memory");
  return to;
}

void* memset(void* to, int value, std::size_t n) {
  void* d = to;
  asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
  return to;
}

// One string instruction does the whole scan.
void* memchr(const void* from, int value, std::size_t n) {
  if (n == 0) return nullptr;
  const auto* p = static_cast<const unsigned char*>(from);
  asm("repne scasb"
      : "+D"(p), "+c"(n)
      : "a"(value), "m"(*static_cast<const char(*)[]>(from))
      : "cc");
  // The scan stops one past a match, or one past the end without one.
  return p[-1] == static_cast<unsigned char>(value) ? const_cast<unsigned char*>(p - 1) : nullptr;
}

}  // extern "C"

extern "C" {

// The program ends through DOS without running the destructors of static
// objects, so there is nothing to register them for; what they would do
// (flush the output) the program does before it ends.
int atexit(void (*)()) {
  return 0;
}

}  // extern "C"
