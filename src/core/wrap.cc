// SPDX-License-Identifier: MIT
#include "core/wrap.h"

namespace core {

void wrapLines(Sink& out, const char* text, std::size_t length, std::size_t width,
               std::size_t indent) {
  std::size_t at = 0;
  std::size_t lead = 0;  // spaces before this line's text
  while (at < length) {
    const std::size_t room = width - lead;
    std::size_t end = length - at <= room ? length : at + room;
    if (end < length) {
      // The last space that lets the line end before `room` runs out.
      std::size_t space = end;
      while (space > at && text[space] != ' ') --space;
      if (space > at) end = space;
    }
    for (std::size_t i = 0; i < lead; ++i) out.put(' ');
    out.put(text + at, end - at);
    out.put('\n');
    at = end;
    while (at < length && text[at] == ' ') ++at;
    lead = indent;
  }
}

}  // namespace core
