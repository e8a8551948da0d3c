// Diagnostics on standard error, as "trelvan: subject: reason".
#ifndef TRELVAN_APP_MESSAGES_H_
#define TRELVAN_APP_MESSAGES_H_

#include <string>

namespace app {

inline constexpr char kProgramName[] = "trelvan";

// The program's exit statuses.
enum ExitStatus : int {
  kExitDone = 0,     // converted (or, without writing, would convert)
  kExitFailed = 1,   // nothing changed; the message says why
  kExitUsage = 2,    // bad command line
  kExitNothing = 3,  // nothing in the file to change
};

// Writes "trelvan: subject: reason" (or "trelvan: reason" without subject).
void complain(const std::string& subject, const std::string& reason);

}  // namespace app

#endif  // TRELVAN_APP_MESSAGES_H_
