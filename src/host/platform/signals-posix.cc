// SPDX-License-Identifier: MIT
#include <signal.h>

#include <cerrno>
#include <cstdlib>

#include "host/platform/signals.h"

namespace platform {
namespace {

// The signals that end the program, and the two of job control.
constexpr int kEnding[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
constexpr int kCaught[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGCONT};
constexpr int kCaughtCount = sizeof kCaught / sizeof kCaught[0];

// What each caught signal's disposition was; touched by handlers, so plain
// data.
struct Saved {
  struct sigaction before[kCaughtCount];
  bool caught[kCaughtCount];
};
Saved saved{};
void (*leaveHook)() = nullptr;
void (*resumeHook)() = nullptr;
int holds = 0;
// SIGPIPE's disposition when the program started.
bool pipeWasDefault = true;

int indexOf(int sig) {
  for (int i = 0; i < kCaughtCount; ++i) {
    if (kCaught[i] == sig) return i;
  }
  return -1;
}

void setHandler(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

void endingSignalSet(sigset_t& set) {
  sigemptyset(&set);
  for (int sig : kEnding) sigaddset(&set, sig);
}

// Ends the program by the signal's default action, after `leave`.
void onEnding(int sig) {
  const int savedErrno = errno;
  if (leaveHook != nullptr) leaveHook();
  sigaction(sig, &saved.before[indexOf(sig)], nullptr);
  raise(sig);  // delivered as soon as this handler returns
  errno = savedErrno;
}

void onStop(int) {
  const int savedErrno = errno;
  if (leaveHook != nullptr) leaveHook();
  setHandler(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Resumed, or never stopped: a process group without a parent in the
  // session ignores stop signals. Either way the program goes on.
  setHandler(SIGTSTP, onStop);
  if (resumeHook != nullptr) resumeHook();
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  if (resumeHook != nullptr) resumeHook();
  errno = savedErrno;
}

}  // namespace

void prepareSignals() {
  struct sigaction before {};
  sigaction(SIGPIPE, nullptr, &before);
  pipeWasDefault = before.sa_handler == SIG_DFL;
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void catchSignals(void (*leave)(), void (*resume)()) {
  leaveHook = leave;
  resumeHook = resume;
  for (int i = 0; i < kCaughtCount; ++i) {
    const int sig = kCaught[i];
    struct sigaction before {};
    sigaction(sig, nullptr, &before);
    saved.caught[i] = before.sa_handler != SIG_IGN;
    if (!saved.caught[i]) continue;
    saved.before[i] = before;
    setHandler(sig, sig == SIGTSTP ? onStop : sig == SIGCONT ? onContinue : onEnding);
  }
}

void releaseSignals() {
  for (int i = 0; i < kCaughtCount; ++i) {
    if (saved.caught[i]) sigaction(kCaught[i], &saved.before[i], nullptr);
    saved.caught[i] = false;
  }
  leaveHook = nullptr;
  resumeHook = nullptr;
}

void holdTermination() {
  if (holds++ > 0) return;
  sigset_t set;
  endingSignalSet(set);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void releaseTermination() {
  if (holds == 0 || --holds > 0) return;
  sigset_t set;
  endingSignalSet(set);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void endByInterrupt() {
  signal(SIGINT, SIG_DFL);
  raise(SIGINT);
  std::_Exit(130);
}

void endIfPipeClosed() {
  if (!pipeWasDefault) return;
  signal(SIGPIPE, SIG_DFL);
  raise(SIGPIPE);
}

}  // namespace platform
