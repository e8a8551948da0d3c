// SPDX-License-Identifier: MIT
// Every program's messages on standard error: "trelvan: 123.SET: reason",
// in lines that fit the screen. A program composes the message whole, its
// start from messageStart, then hands it to messageLines.
#ifndef TRELVAN_CORE_MESSAGE_H_
#define TRELVAN_CORE_MESSAGE_H_

#include <cstddef>

#include "core/sink.h"

namespace core {

// Puts the program's name and, with a subject (neither null nor empty),
// the subject, each followed by ": ".
void messageStart(Sink& out, const char* program, const char* subject);

// Puts the message text[0, length) out as lines of at most kLineWidth
// characters, broken at spaces, the later ones indented by two. A message
// that follows a key the dialogue echoed needs endEchoedLine first.
void messageLines(Sink& out, const char* text, std::size_t length);

}  // namespace core

#endif  // TRELVAN_CORE_MESSAGE_H_
