// SPDX-License-Identifier: MIT
// The core's texts as std::string, for the code that has a heap: the host
// program's messages and output, the tools and the tests. The core itself
// renders into fixed buffers and never includes this.
#ifndef TRELVAN_TEXT_STRING_SINK_H_
#define TRELVAN_TEXT_STRING_SINK_H_

#include <string>
#include <utility>

#include "core/sink.h"

namespace text {

// A Sink that collects what is put into a std::string, through a small
// buffer, so that what overflows it is handed on as a program's is.
class StringSink : public core::Sink {
 public:
  StringSink() : Sink(buffer_, sizeof buffer_, append, &text_) {}

  // What was put since the last take.
  std::string take() {
    flush();
    return std::exchange(text_, std::string());
  }

 private:
  static void append(void* context, const char* data, std::size_t length) {
    static_cast<std::string*>(context)->append(data, length);
  }

  std::string text_;
  char buffer_[64];
};

// What `render(sink)` puts into its sink.
template <class Render>
std::string rendered(Render render) {
  StringSink sink;
  render(sink);
  return sink.take();
}

}  // namespace text

#endif  // TRELVAN_TEXT_STRING_SINK_H_
