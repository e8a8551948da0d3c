// SPDX-License-Identifier: MIT
#include <conio.h>
#include <windows.h>

#include "host/platform/console.h"
#include "host/platform/process.h"

namespace platform {

void prepareProcess() {
  // Report a missing or unready disk as an error, not in a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void finishProcess() {
  if (!inputIsTerminal() || !outputIsTerminal()) return;
  // A Command Prompt shares its console; Explorer's double click gives the
  // program one of its own.
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return;
  constexpr char kPrompt[] = "\r\nPress any key to close this window";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), kPrompt, sizeof kPrompt - 1, &written, nullptr);
  _getch();
}

}  // namespace platform
