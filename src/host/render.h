// SPDX-License-Identifier: MIT
// The shared core's texts as std::string, for the host program's messages
// and output.
#ifndef TRELVAN_HOST_RENDER_H_
#define TRELVAN_HOST_RENDER_H_

#include <string>

#include "core/sink.h"

namespace host {

// What `render(sink)` puts into its sink.
template <class Render>
std::string rendered(Render render) {
  std::string text;
  char buffer[512];
  {
    core::Sink sink(
        buffer, sizeof buffer,
        [](void* context, const char* data, std::size_t length) {
          static_cast<std::string*>(context)->append(data, length);
        },
        &text);
    render(sink);
  }
  return text;
}

}  // namespace host

#endif  // TRELVAN_HOST_RENDER_H_
