// SPDX-License-Identifier: MIT
#include "host/messages.h"

#include <cerrno>

#include "core/wrap.h"
#include "host/platform/console.h"
#include "host/platform/errors.h"
#include "host/platform/signals.h"
#include "host/render.h"

namespace host {
namespace {

bool afterEcho = false;

}  // namespace

void complain(const std::string& subject, const std::string& reason) {
  std::string message = kProgramName;
  message += ": ";
  if (!subject.empty()) message += subject + ": ";
  message += reason;
  // Wrapped as TRELVAN.EXE wraps its own, to fit the screen of a console.
  std::string lines = afterEcho ? "\r\n" : "";
  afterEcho = false;
  lines += rendered([&](core::Sink& out) {
    core::wrapLines(out, message.data(), message.size(), core::kLineWidth, 2);
  });
  platform::writeError(lines);
}

void setAfterEcho(bool echo) {
  afterEcho = echo;
}

void complainAboutOutput(int error) {
  if (error == EPIPE) platform::endIfPipeClosed();
  complain("standard output", platform::describeError(error));
}

}  // namespace host
