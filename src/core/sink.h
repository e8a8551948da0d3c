// SPDX-License-Identifier: MIT
// Text built in a caller's buffer and handed on, a buffer at a time, to
// wherever the front end sends it: standard output, a std::string, a DOS
// handle, the page. Needs nothing but the compiler, so every program, the
// DOS and WebAssembly ones included, renders its reports and messages
// through it.
#ifndef TRELVAN_CORE_SINK_H_
#define TRELVAN_CORE_SINK_H_

#include <cstddef>

namespace core {

class Sink {
 public:
  // Takes what was put when the buffer is full and at flush().
  using Flush = void (*)(void* context, const char* data, std::size_t length);

  // Without a Flush, what does not fit in the buffer is dropped and
  // overflowed() says so.
  constexpr Sink(char* buffer, std::size_t capacity, Flush handOn = nullptr,
                 void* context = nullptr)
      : buffer_(buffer), capacity_(capacity), flush_(handOn), context_(context) {}
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  ~Sink() { flush(); }

  void put(char c);
  void put(const char* text);  // up to its NUL
  void put(const char* data, std::size_t length);
  // In decimal, right-aligned in `width` columns.
  void number(unsigned long value, int width = 0);
  // In `digits` upper-case hexadecimal digits.
  void hex(unsigned long value, int digits);
  // `text`, then spaces up to `width` columns.
  void padded(const char* text, std::size_t width);

  // Hands on what is buffered (nothing without a Flush).
  void flush();

  // Drops what the buffer holds, to start a text anew.
  void clear() {
    length_ = 0;
    overflowed_ = false;
  }

  // What the buffer holds (all that was put, without a Flush).
  const char* data() const { return buffer_; }
  std::size_t size() const { return length_; }
  bool overflowed() const { return overflowed_; }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
  Flush flush_;
  void* context_;
  bool overflowed_ = false;
};

// A Sink with a buffer of its own, for composing a short text whole.
template <std::size_t N>
class TextBuffer : public Sink {
 public:
  TextBuffer() : Sink(storage_, N) {}

 private:
  char storage_[N];
};

}  // namespace core

#endif  // TRELVAN_CORE_SINK_H_
