// SPDX-License-Identifier: MIT
// The console as the dialogue needs it: texts written byte for byte to
// standard output, messages to standard error, and single keys read from
// standard input with echo.
#ifndef TRELVAN_HOST_PLATFORM_CONSOLE_H_
#define TRELVAN_HOST_PLATFORM_CONSOLE_H_

#include <string_view>

namespace platform {

// Writes all of `text` to standard output, byte for byte; false (with
// errno set) when it could not. For the dialogue's own texts.
bool writeOutput(std::string_view text);
// The same for lines of text (reports, help), each "\n" written as this
// system ends a line: CR LF on Windows, where a CR LF already there stays.
bool writeLines(std::string_view text);
// Writes lines of text to standard error, as far as it can, their ends as
// writeLines writes them.
void writeError(std::string_view text);
bool outputIsTerminal();
bool inputIsTerminal();

enum class KeyStatus { Key, End, Failed };

struct Key {
  KeyStatus status = KeyStatus::End;
  // True for a key of one byte, `ch`; false for a key that sent several
  // bytes (a cursor or function key, Alt+key, a non-ASCII character).
  bool single = false;
  unsigned char ch = 0;
  int error = 0;  // the errno of a failed read
};

// Readies standard input for keys. A terminal is put into key mode: each key
// arrives at once, the terminal does not echo, and Enter arrives as CR. Its
// settings are restored by endKeys(), at exit, and before the program ends
// or stops on a signal; key mode returns when a stopped program resumes.
void beginKeys();
void endKeys();

// Waits for one key and echoes it to standard output. From a pipe or file
// each byte is a key and is echoed as it is; on a terminal only printable
// characters and CR are echoed.
Key readKeyWithEcho();

}  // namespace platform

#endif  // TRELVAN_HOST_PLATFORM_CONSOLE_H_
