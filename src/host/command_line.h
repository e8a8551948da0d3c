// SPDX-License-Identifier: MIT
// The command line.
#ifndef TRELVAN_HOST_COMMAND_LINE_H_
#define TRELVAN_HOST_COMMAND_LINE_H_

#include <string>

namespace host {

enum class Mode { Dialogue, Convert, Check, Undo, Help, Version };

struct Options {
  Mode mode = Mode::Dialogue;
  int format = 0;  // with Convert
  bool dryRun = false;
  std::string directory = ".";
};

// Parses argv. On bad usage, writes the problem and a pointer to --help on
// standard error and returns false.
bool parseOptions(int argc, char** argv, Options& options);

// Runs what the options ask for; returns the exit status.
int runOptions(const Options& options);

}  // namespace host

#endif  // TRELVAN_HOST_COMMAND_LINE_H_
