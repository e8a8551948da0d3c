// SPDX-License-Identifier: MIT
// The program's exit statuses.
#ifndef TRELVAN_CORE_STATUS_H_
#define TRELVAN_CORE_STATUS_H_

namespace core {

enum ExitStatus : int {
  kExitDone = 0,     // converted (or, without writing, would convert)
  kExitFailed = 1,   // nothing changed; the message says why
  kExitUsage = 2,    // bad command line
  kExitNothing = 3,  // nothing in the file to change
};

}  // namespace core

#endif  // TRELVAN_CORE_STATUS_H_
