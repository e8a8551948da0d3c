// SPDX-License-Identifier: MIT
// Breaking a message into lines that fit a screen, for consoles that wrap
// mid-word at their last column (DOS's 80).
#ifndef TRELVAN_CORE_WRAP_H_
#define TRELVAN_CORE_WRAP_H_

#include <cstddef>

#include "core/sink.h"

namespace core {

// Writes text[0, length) as lines of at most `width` characters, each ended
// by "\n", broken at spaces; lines after the first start with `indent`
// spaces. A word longer than a line is broken where the line ends.
void wrapLines(Sink& out, const char* text, std::size_t length, std::size_t width,
               std::size_t indent);

}  // namespace core

#endif  // TRELVAN_CORE_WRAP_H_
