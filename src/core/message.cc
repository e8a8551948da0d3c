// SPDX-License-Identifier: MIT
#include "core/message.h"

#include "core/wrap.h"

namespace core {

// Composes a message in two steps: messageStart puts its prefix, and messageLines wraps the
// finished text for the screen.
void messageStart(Sink& out, const char* program, const char* subject) {
  out.put(program);
  out.put(": ");
  if (subject != nullptr && subject[0] != '\0') {
    out.put(subject);
    out.put(": ");
  }
}

void messageLines(Sink& out, const char* text, std::size_t length) {
  // The prefix is in `text`, so it counts toward the first line's width.
  wrapLines(out, text, length, kLineWidth, 2);
}

}  // namespace core
