// SPDX-License-Identifier: MIT
#include "host/messages.h"

#include <cerrno>

#include "host/platform/console.h"
#include "host/platform/errors.h"
#include "host/platform/signals.h"

namespace host {
namespace {

bool afterEcho = false;

}  // namespace

void complain(const std::string& subject, const std::string& reason) {
  std::string line = afterEcho ? "\r\n" : "";
  afterEcho = false;
  line += kProgramName;
  line += ": ";
  if (!subject.empty()) line += subject + ": ";
  line += reason;
  line += '\n';
  platform::writeError(line);
}

void setAfterEcho(bool echo) {
  afterEcho = echo;
}

void complainAboutOutput(int error) {
  if (error == EPIPE) platform::endIfPipeClosed();
  complain("standard output", platform::describeError(error));
}

}  // namespace host
