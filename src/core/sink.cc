// SPDX-License-Identifier: MIT
#include "core/sink.h"

namespace core {

// Appends one character, and all the other ways of putting text end here, so the rule for a full
// buffer is kept in one place. A full buffer is handed on only when the next character arrives;
// without a flush function that character is dropped.
void Sink::put(char c) {
  if (length_ == capacity_) {
    if (flush_ == nullptr) {
      overflowed_ = true;
      return;
    }
    flush();
  }
  buffer_[length_++] = c;
}

void Sink::put(const char* text) {
  while (*text != '\0') put(*text++);
}

void Sink::put(const char* data, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) put(data[i]);
}

// The lowest digit comes first, so digits are collected and put in reverse.
void Sink::number(unsigned long value, int width) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = n; i < width; ++i) put(' ');
  while (n > 0) put(digits[--n]);
}

void Sink::hex(unsigned long value, int digits) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) put(kDigits[value >> shift & 0xF]);
}

void Sink::padded(const char* text, std::size_t width) {
  std::size_t n = 0;
  for (; text[n] != '\0'; ++n) put(text[n]);
  for (; n < width; ++n) put(' ');
}

void Sink::flush() {
  if (flush_ != nullptr && length_ > 0) flush_(context_, buffer_, length_);
  // Without a flush function the text stays, for data() and size().
  if (flush_ != nullptr) length_ = 0;
}

}  // namespace core
