// SPDX-License-Identifier: MIT
#include <windows.h>

#include "host/platform/signals.h"

namespace platform {
namespace {

void (*leaveHook)() = nullptr;
int holds = 0;

// Ctrl-C and Ctrl-Break while the console is in key mode.
BOOL WINAPI onBreak(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (leaveHook != nullptr) leaveHook();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

void prepareSignals() {}

void catchSignals(void (*leave)(), void (*)()) {
  leaveHook = leave;
  SetConsoleCtrlHandler(onBreak, TRUE);
}

void releaseSignals() {
  SetConsoleCtrlHandler(onBreak, FALSE);
  leaveHook = nullptr;
}

void holdTermination() {
  if (holds++ == 0) SetConsoleCtrlHandler(nullptr, TRUE);
}

void releaseTermination() {
  if (holds > 0 && --holds == 0) SetConsoleCtrlHandler(nullptr, FALSE);
}

void endByInterrupt() {
  if (leaveHook != nullptr) leaveHook();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

void endIfPipeClosed() {}

}  // namespace platform
