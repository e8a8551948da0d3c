// SPDX-License-Identifier: MIT
// A text put together while the program is compiled, by the same render
// functions and from the same constant tables that the programs use as
// they run: a program with no room for the code carries the text alone.
// A render function for it is a template over its output, which needs
// put(char), put(const char*), number(value, width) and hex(value, digits),
// as core::Sink has them.
#ifndef TRELVAN_CORE_CONSTANT_TEXT_H_
#define TRELVAN_CORE_CONSTANT_TEXT_H_

#include <cstddef>

namespace core {

// The output of a render function run at compile time: it counts what is
// put, and writes it at `at` when there is one.
class ConstantWriter {
 public:
  constexpr explicit ConstantWriter(char* at = nullptr) : at_(at) {}

  constexpr void put(char c) {
    if (at_ != nullptr) at_[size_] = c;
    ++size_;
  }
  constexpr void put(const char* text) {
    while (*text != '\0') put(*text++);
  }
  // In decimal, right-aligned in `width` columns.
  constexpr void number(unsigned long value, int width = 0) {
    int digits = 1;
    for (unsigned long rest = value / 10; rest != 0; rest /= 10) ++digits;
    for (int i = digits; i < width; ++i) put(' ');
    unsigned long power = 1;
    for (int i = 1; i < digits; ++i) power *= 10;
    for (; power != 0; power /= 10) put(static_cast<char>('0' + value / power % 10));
  }
  // In `digits` upper-case hexadecimal digits.
  constexpr void hex(unsigned long value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
      put("0123456789ABCDEF"[value >> shift & 0xF]);
    }
  }
  constexpr std::size_t size() const { return size_; }

 private:
  char* at_;
  std::size_t size_ = 0;
};

// A text of N - 1 characters and its NUL.
template <std::size_t N>
struct ConstantText {
  char text[N];
  constexpr std::size_t size() const { return N - 1; }
};

// What a render function puts, as a constant: `Render` is a lambda without
// captures whose call operator takes a ConstantWriter&.
template <class Render>
consteval auto constantText(Render) {
  constexpr std::size_t kSize = [] {
    ConstantWriter counter;
    Render{}(counter);
    return counter.size();
  }();
  ConstantText<kSize + 1> result{};
  ConstantWriter writer(result.text);
  Render{}(writer);
  result.text[kSize] = '\0';
  return result;
}

}  // namespace core

#endif  // TRELVAN_CORE_CONSTANT_TEXT_H_
