// SPDX-License-Identifier: MIT
// A run over 123.SET on the host: the core's flow over the file as the
// host's file store finds, loads and safely replaces it.
#ifndef TRELVAN_HOST_CONVERT_H_
#define TRELVAN_HOST_CONVERT_H_

#include <string>

#include "core/flow.h"

namespace host {

// The checks that tell, before anything is asked or opened, whether a
// request can succeed. Says why not on standard error and returns the exit
// status; 0 when it can.
int refuseEarly(const std::string& directory, const core::Request& request);

// Finds 123.SET in `directory` (making the checks of refuseEarly again: the
// file may have changed since), loads it and runs `request` over it; stores
// the new bytes safely when there are any. Reports go to standard output,
// every problem to standard error. Returns the exit status.
int runOnFile(const std::string& directory, const core::Request& request);

}  // namespace host

#endif  // TRELVAN_HOST_CONVERT_H_
