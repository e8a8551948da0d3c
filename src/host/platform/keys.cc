// SPDX-License-Identifier: MIT
#include "host/platform/keys.h"

namespace platform {
namespace {

constexpr unsigned char kEsc = 0x1B;

bool isContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// Bytes a UTF-8 character that starts with `lead` takes, or 1 when `lead`
// cannot start one.
std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// A character that is plain ASCII or UTF-8; a lead byte followed by anything
// but continuation bytes stands alone.
std::size_t characterLength(const unsigned char* bytes, std::size_t n, bool more) {
  const std::size_t want = utf8Length(bytes[0]);
  std::size_t i = 1;
  while (i < want && i < n && isContinuation(bytes[i])) ++i;
  if (i == want) return want;
  if (i == n && more) return 0;
  return i == 1 ? 1 : i;
}

// ESC [ then parameter bytes 30h-3Fh, intermediate bytes 20h-2Fh and one
// final byte 40h-7Eh. The Linux console's function keys add one more: ESC [ [ A.
std::size_t csiLength(const unsigned char* bytes, std::size_t n, bool more) {
  std::size_t i = 2;
  if (i < n && bytes[i] == '[') {
    if (i + 1 < n) return i + 2;
    return more ? 0 : n;
  }
  while (i < n && bytes[i] >= 0x20 && bytes[i] <= 0x3F) ++i;
  if (i == n) return more ? 0 : n;
  if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) return i + 1;
  return i;  // broken off: the odd byte is a key of its own
}

// ESC O, optional modifier digits, then one final byte.
std::size_t ss3Length(const unsigned char* bytes, std::size_t n, bool more) {
  std::size_t i = 2;
  while (i < n && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
  if (i == n) return more ? 0 : n;
  if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) return i + 1;
  return i;
}

}  // namespace

std::size_t keyLength(const unsigned char* bytes, std::size_t n, bool moreMayCome) {
  if (n == 0) return 0;
  if (bytes[0] != kEsc) return characterLength(bytes, n, moreMayCome);
  if (n == 1) return moreMayCome ? 0 : 1;
  switch (bytes[1]) {
    case '[':
      return csiLength(bytes, n, moreMayCome);
    case 'O':
      return ss3Length(bytes, n, moreMayCome);
    case kEsc: {
      // Alt with a key that sends a sequence itself, or Alt+Escape.
      const std::size_t rest = keyLength(bytes + 1, n - 1, moreMayCome);
      return rest == 0 ? 0 : 1 + rest;
    }
    default: {
      // Alt+key: Escape in front of the key's character.
      const std::size_t rest = characterLength(bytes + 1, n - 1, moreMayCome);
      return rest == 0 ? 0 : 1 + rest;
    }
  }
}

bool echoableOnTerminal(const unsigned char* key, std::size_t length) {
  if (length == 1) return key[0] == '\r' || (key[0] >= 0x20 && key[0] < 0x7F);
  if (length != utf8Length(key[0])) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if (!isContinuation(key[i])) return false;
  }
  // U+0080 to U+009F are control characters.
  return !(key[0] == 0xC2 && key[1] < 0xA0);
}

}  // namespace platform
