// SPDX-License-Identifier: MIT
#include "host/messages.h"

#include <cerrno>

#include "core/dialogue.h"
#include "core/message.h"
#include "host/platform/console.h"
#include "host/platform/errors.h"
#include "host/platform/signals.h"
#include "text/string_sink.h"

namespace host {

using text::rendered;
namespace {

bool afterEcho = false;

}  // namespace

void complain(const std::string& subject, const std::string& reason) {
  // An echoed key's line is ended first; the message is said whether or not
  // that could be written.
  endEchoedLine();
  const std::string message = rendered([&](core::Sink& out) {
    core::messageStart(out, kProgramName, subject.c_str());
    out.put(reason.data(), reason.size());
  });
  platform::writeError(
      rendered([&](core::Sink& out) { core::messageLines(out, message.data(), message.size()); }));
}

void setAfterEcho(bool echo) {
  afterEcho = echo;
}

bool endEchoedLine() {
  const std::string end = rendered([](core::Sink& out) { core::endEchoedLine(out, afterEcho); });
  return end.empty() || platform::writeOutput(end);
}

void complainAboutOutput(int error) {
  if (error == EPIPE) platform::endIfPipeClosed();
  complain("standard output", platform::describeError(error));
}

}  // namespace host
