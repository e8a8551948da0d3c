// SPDX-License-Identifier: MIT
#include <conio.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "host/platform/console.h"
#include "host/platform/signals.h"
#include "host/platform/text-win32.h"

namespace platform {
namespace {

bool writeBytes(HANDLE h, const char* data, std::size_t length) {
  while (length > 0) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(length > 0x10000 ? 0x10000 : length);
    if (!WriteFile(h, data, want, &n, nullptr)) return false;
    data += n;
    length -= n;
  }
  return true;
}

bool isConsole(HANDLE h) {
  DWORD mode;
  return GetConsoleMode(h, &mode) != 0;
}

bool isConsole(DWORD which) {
  return isConsole(GetStdHandle(which));
}

// The program's texts are UTF-8. A console is given them as characters,
// whatever its code page, so that every name shows as it is spelled;
// anything else (a file, a pipe) gets the UTF-8 bytes as they are.
bool writeAll(HANDLE h, const char* data, std::size_t length) {
  if (!isConsole(h)) return writeBytes(h, data, length);
  const std::wstring text = wideOf(std::string_view(data, length));
  const wchar_t* left = text.data();
  std::size_t count = text.size();
  while (count > 0) {
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(count > 0x4000 ? 0x4000 : count);
    // A character in two halves goes in one piece.
    if (want < count && IS_HIGH_SURROGATE(left[want - 1])) --want;
    if (!WriteConsoleW(h, left, want, &n, nullptr) || n == 0) return false;
    left += n;
    count -= n;
  }
  return true;
}

// Keys come from the console itself rather than a pipe or file.
bool fromConsole = false;

void echo(unsigned char byte) {
  writeAll(GetStdHandle(STD_OUTPUT_HANDLE), reinterpret_cast<const char*>(&byte), 1);
}

// 0 where a failed read only means there is no more input: the writer has
// gone, or there never was a standard input.
int errnoOfRead() {
  const DWORD error = GetLastError();
  return error == ERROR_BROKEN_PIPE || error == ERROR_INVALID_HANDLE ? 0 : EIO;
}

}  // namespace

bool writeOutput(std::string_view text) {
  if (writeAll(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), text.size())) return true;
  errno = GetLastError() == ERROR_NO_DATA || GetLastError() == ERROR_BROKEN_PIPE ? EPIPE : EIO;
  return false;
}

namespace {

// `text` with each "\n" that no CR comes before as CR LF.
std::string windowsLines(std::string_view text) {
  std::string lines;
  lines.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) lines += '\r';
    lines += text[i];
  }
  return lines;
}

}  // namespace

bool writeLines(std::string_view text) {
  return writeOutput(windowsLines(text));
}

void writeError(std::string_view text) {
  const std::string lines = windowsLines(text);
  writeAll(GetStdHandle(STD_ERROR_HANDLE), lines.data(), lines.size());
}

bool outputIsTerminal() {
  return isConsole(STD_OUTPUT_HANDLE);
}

bool inputIsTerminal() {
  return isConsole(STD_INPUT_HANDLE);
}

void beginKeys() {
  fromConsole = isConsole(STD_INPUT_HANDLE);
  if (fromConsole) catchSignals(nullptr, nullptr);
}

void endKeys() {
  if (fromConsole) releaseSignals();
  fromConsole = false;
}

Key readKeyWithEcho() {
  if (fromConsole) {
    // _getch delivers a key without a character as 00h or E0h and then its
    // scan code, one call each, as DOS does: take both as one key, which
    // no menu accepts. Ctrl-C arrives as 03h.
    const auto byte = static_cast<unsigned char>(_getch());
    // Ctrl-C at a prompt ends the program, as the console's break would.
    if (byte == 0x03) endByInterrupt();
    if (byte == 0x00 || byte == 0xE0) {
      _getch();
      return Key{KeyStatus::Key, false, byte, 0};
    }
    if (byte == '\r' || (byte >= 0x20 && byte < 0x7F)) echo(byte);
    return Key{KeyStatus::Key, true, byte, 0};
  }
  unsigned char byte;
  DWORD n = 0;
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &n, nullptr)) {
    const int error = errnoOfRead();
    return error == 0 ? Key{KeyStatus::End, false, 0, 0} : Key{KeyStatus::Failed, false, 0, error};
  }
  if (n == 0) return Key{KeyStatus::End, false, 0, 0};
  echo(byte);
  return Key{KeyStatus::Key, true, byte, 0};
}

}  // namespace platform
