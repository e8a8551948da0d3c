// SPDX-License-Identifier: MIT
// The terminal key decoder on any bytes: every key is between one byte and
// what is left; a key decided on the bytes so far stays the same key when
// more bytes arrive, so no key is ever read from inside a longer one; and
// nothing with a control or escape byte is called echoable.
#include <cstddef>
#include <cstdint>

#include "host/platform/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    const unsigned char* rest = data + at;
    // The console decodes at most 64 bytes at a time.
    const std::size_t left = size - at < 64 ? size - at : 64;
    const std::size_t whole = platform::keyLength(rest, left, true);
    for (std::size_t k = 1; k <= left; ++k) {
      const std::size_t sofar = platform::keyLength(rest, k, true);
      if (sofar > k) __builtin_trap();
      if (sofar != 0 && sofar != whole) __builtin_trap();
    }
    const std::size_t length = platform::keyLength(rest, left, false);
    if (length < 1 || length > left) __builtin_trap();
    if (whole != 0 && whole != length) __builtin_trap();
    if (platform::echoableOnTerminal(rest, length)) {
      for (std::size_t i = 0; i < length; ++i) {
        const unsigned char b = rest[i];
        if (b == 0x1B || b == 0x7F || (b < 0x20 && !(b == '\r' && length == 1))) __builtin_trap();
      }
    }
    at += length;
  }
  return 0;
}
