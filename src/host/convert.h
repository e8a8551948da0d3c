// SPDX-License-Identifier: MIT
// Changing 123.SET: converting it for a format or turning it back, safely
// stored or, in a dry run, only reported; and the read-only report of what
// it holds.
#ifndef TRELVAN_HOST_CONVERT_H_
#define TRELVAN_HOST_CONVERT_H_

#include <string>

#include "core/report.h"

namespace host {

using core::Change;

struct Request {
  std::string directory = ".";  // where 123.SET is looked for
  Change change = Change::Convert;
  int format = 0;       // with Convert: 1 to 6
  bool dryRun = false;  // report what would change; write nothing
};

// The checks that tell, before anything is asked or opened, whether the
// request can succeed. Says why not on standard error and returns the exit
// status; 0 when it can.
int refuseEarly(const Request& request);

// Makes the checks of refuseEarly again (the file may have changed since),
// loads 123.SET, changes the image and, unless a dry run, stores it safely.
// Shows the success text or the dry run's report on standard output and
// every problem on standard error. Returns the exit status.
int changeSetFile(const Request& request);

// Reports what 123.SET in `directory` holds now. Returns the exit status.
int reportSetFile(const std::string& directory);

}  // namespace host

#endif  // TRELVAN_HOST_CONVERT_H_
