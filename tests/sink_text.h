// SPDX-License-Identifier: MIT
// What the core renders into a Sink, as a std::string, for the unit tests
// of the core and the engine: they need no program's own rendering.
#ifndef TRELVAN_TESTS_SINK_TEXT_H_
#define TRELVAN_TESTS_SINK_TEXT_H_

#include <string>
#include <utility>

#include "core/sink.h"

namespace testing_sink {

// A Sink that collects what is put, through a small buffer so that what
// overflows it is handed on as a program's would be.
class TextSink : public core::Sink {
 public:
  TextSink() : Sink(buffer_, sizeof buffer_, append, &text_) {}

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
  TextSink sink;
  render(sink);
  return sink.take();
}

}  // namespace testing_sink

#endif  // TRELVAN_TESTS_SINK_TEXT_H_
