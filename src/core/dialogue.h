// SPDX-License-Identifier: MIT
// The dialogue of every program: its fixed texts, its key rule, and the
// small machine that goes from the checklist to the menu to a chosen
// format. Each program reads the keys its own way, echoes them, and feeds
// them in; the machine says what to show next.
//
// Each text is kept as DOS's display-string service takes it: its bytes,
// byte for byte as the console shows them, then a "$" that is not shown.
#ifndef TRELVAN_CORE_DIALOGUE_H_
#define TRELVAN_CORE_DIALOGUE_H_

#include <cstddef>

#include "core/sink.h"
#include "engine/patch.h"

namespace core {

inline constexpr char kChecklistText[] =
    "\r\n Please make sure that:\n\r"
    "   1. You have installed LOTUS 123 the TEXT and GRAPH both under IBM Enhanced\n\r"
    "   2. Your 123.SET is installed for 80 columns * 25 rows using LOTUS INSTALL\n\r"
    "   3. You have copied this TRELVAN.EXE program to where 123.set resides\n\r"
    "   4. You have switched to the subdirectory where 123.SET resides\n\r"
    "\n\r"
    " Press Enter Key to continue\r\n$";

inline constexpr char kMenuText[] =
    " Select the monitor and screen format from the followings:\n\r"
    "   1. VGA/EGA 132 columns * 25 rows (mode 23 hex)\n\r"
    "   2. VGA/EGA 132 columns * 44 rows (mode 22 hex)\n\r"
    "   3. VGA/EGA 132 columns * 28 rows (mode 24 hex)\n\r"
    "   4. Mono 132 columns * 44 rows (mode 52 hex)\n\r"
    "   5. Mono 132 columns * 25 rows (mode 50 hex)\n\r"
    "   6. Mono 132 columns * 28 rows (mode 51 hex)\n\r$";

inline constexpr char kSuccessText[] = " Installed Successfully\r\n$";

// The number of bytes a text shows: all but its "$" (and the string's NUL).
template <std::size_t N>
constexpr std::size_t shownLength(const char (&)[N]) {
  static_assert(N >= 2);
  return N - 2;
}

// The same for a text known only by its address.
constexpr std::size_t shownLengthOf(const char* text) {
  std::size_t n = 0;
  while (text[n] != '$') ++n;
  return n;
}

// The menu's key rule: the key's code less 30h, as a signed byte, must be 1
// to 6, so exactly "1" to "6" choose a format. Returns the format, or 0 for
// a refused key.
constexpr int formatOfKey(unsigned char code) {
  const auto value = static_cast<signed char>(static_cast<unsigned char>(code - 0x30));
  return value >= 1 && value <= engine::kMenuFormatCount ? value : 0;
}

// Where the dialogue is.
enum class Step {
  Checklist,  // waiting for any key
  Menu,       // waiting for a key "1" to "6"
  Chosen,     // a format was chosen
  Ended,      // the input ended (or could not be read) before that
  Stopped,    // Ctrl-C or Ctrl-Break was typed before that
};

// What a program read at a prompt.
enum class Input {
  Key,                  // a key with this character code
  KeyWithoutCharacter,  // at a live keyboard: a cursor, function or Alt key, as one key
  End,                  // no more input, or input that cannot be read
  Break,                // Ctrl-C or Ctrl-Break
};

struct Dialogue {
  Step step = Step::Checklist;
  int format = 0;  // with Chosen: 1 to 6, the menu's formats
};

// What to show before the next key is read: the checklist or the menu, as
// a "$"-terminated text; null once the dialogue is over.
const char* promptOf(const Dialogue& dialogue);

// Goes on with what was read at the prompt. Any key passes the checklist;
// at the menu a key that formatOfKey accepts chooses, and any other, a key
// without a character included, brings the menu back.
void feed(Dialogue& dialogue, Input input, unsigned char code = 0);

// Why the dialogue ended without a format (Ended, Stopped): "no format was
// chosen: the input ended; 123.SET was not opened". `readError`, when
// given, is why the input could not be read.
void whyNoFormat(Sink& out, const Dialogue& dialogue, const char* readError = nullptr);

// The echo of a key leaves the cursor just after it. A program keeps that
// in `afterKey`: set when it echoes a key, cleared when it shows a prompt.
// Before it shows anything else, a message on standard error or a report,
// it ends the key's line on standard output, `out`, where the echo went:
// then what follows starts on a line of its own, whether standard error
// shares the screen or a pipe with standard output or goes elsewhere.
// Clears `afterKey`; at the start of a line it puts nothing.
void endEchoedLine(Sink& out, bool& afterKey);

}  // namespace core

#endif  // TRELVAN_CORE_DIALOGUE_H_
