// SPDX-License-Identifier: MIT
// The host program's command line: its options, help and version.
#ifndef TRELVAN_HOST_COMMAND_LINE_H_
#define TRELVAN_HOST_COMMAND_LINE_H_

#include <string>

#include "core/options.h"

namespace host {

struct Options {
  core::Mode mode = core::Mode::Dialogue;
  core::Switches switches;
  std::string directory = ".";
};

// Parses argv. On bad usage, writes the problem and a pointer to --help on
// standard error and returns false.
bool parseOptions(int argc, char** argv, Options& options);

// Runs what the options ask for; returns the exit status.
int runOptions(const Options& options);

}  // namespace host

#endif  // TRELVAN_HOST_COMMAND_LINE_H_
