// SPDX-License-Identifier: MIT
// Splits the bytes a terminal sends into keys: one byte for a plain key, or
// the whole of an escape sequence (cursor and function keys, Alt+key) or of a
// multi-byte UTF-8 character.
#ifndef TRELVAN_HOST_PLATFORM_KEYS_H_
#define TRELVAN_HOST_PLATFORM_KEYS_H_

#include <cstddef>

namespace platform {

// The length of the first key in bytes[0, n), n > 0. Returns 0 when these
// bytes are only the start of a longer key and `moreMayCome`; without more to
// come, an unfinished key ends with the bytes there are.
std::size_t keyLength(const unsigned char* bytes, std::size_t n, bool moreMayCome);

// True when a key of these bytes may be echoed to a terminal as it is: a
// printable ASCII character, a carriage return, or a UTF-8 character that is
// neither a control nor part of an escape sequence.
bool echoableOnTerminal(const unsigned char* key, std::size_t length);

}  // namespace platform

#endif  // TRELVAN_HOST_PLATFORM_KEYS_H_
