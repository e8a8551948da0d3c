// SPDX-License-Identifier: MIT
#include <windows.h>

#include "host/platform/signals.h"

namespace platform {
namespace {

void (*leaveHook)() = nullptr;
int holds = 0;

// Ends the process at once, with the status of a Ctrl-C. Not ExitProcess:
// that stops the other threads wherever they are and then runs the DLLs'
// detach code, which can wait for good on a lock the stopped main thread
// held (seen under Wine, with the main thread in the console's read).
// Every output has been written by then; nothing is buffered.
[[noreturn]] void endWithControlC() {
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

// Ctrl-C and Ctrl-Break while the console is in key mode.
BOOL WINAPI onBreak(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (leaveHook != nullptr) leaveHook();
  endWithControlC();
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
  endWithControlC();
}

void endIfPipeClosed() {}

}  // namespace platform
