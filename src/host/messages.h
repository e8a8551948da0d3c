// SPDX-License-Identifier: MIT
// Diagnostics on standard error, as "trelvan: subject: reason".
#ifndef TRELVAN_HOST_MESSAGES_H_
#define TRELVAN_HOST_MESSAGES_H_

#include <string>

namespace host {

inline constexpr char kProgramName[] = "trelvan";

// Writes "trelvan: subject: reason" (or "trelvan: reason" without subject),
// in lines of at most 79 columns broken at spaces, the later ones indented
// by two. After the dialogue has echoed a key, the message starts on a line
// of its own (endEchoedLine).
void complain(const std::string& subject, const std::string& reason);

// Standard output may be just after an echoed key (true), or is at the
// start of a line (false).
void setAfterEcho(bool afterEcho);

// After an echoed key, ends its line on standard output; false (with errno
// set) when that could not be written.
bool endEchoedLine();

// Says that standard output could not be written, unless it was a closed
// pipe and the program ends quietly for it, as GNU tools do. `error` is the
// write's errno.
void complainAboutOutput(int error);

}  // namespace host

#endif  // TRELVAN_HOST_MESSAGES_H_
