// SPDX-License-Identifier: MIT
// The core's texts as std::string, for the host program's messages and
// output.
#ifndef TRELVAN_HOST_RENDER_H_
#define TRELVAN_HOST_RENDER_H_

#include <string>
#include <utility>

#include "core/sink.h"

namespace host {

// A Sink that collects what is put into a std::string.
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
  char buffer_[512];
};

// What `render(sink)` puts into its sink.
template <class Render>
std::string rendered(Render render) {
  StringSink sink;
  render(sink);
  return sink.take();
}

}  // namespace host

#endif  // TRELVAN_HOST_RENDER_H_
