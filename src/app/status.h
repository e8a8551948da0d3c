// The program's exit statuses.
#ifndef TRELVAN_APP_STATUS_H_
#define TRELVAN_APP_STATUS_H_

namespace app {

enum ExitStatus : int {
  kExitDone = 0,     // converted (or, without writing, would convert)
  kExitFailed = 1,   // nothing changed; the message says why
  kExitUsage = 2,    // bad command line
  kExitNothing = 3,  // nothing in the file to change
};

}  // namespace app

#endif  // TRELVAN_APP_STATUS_H_
