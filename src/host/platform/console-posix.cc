// SPDX-License-Identifier: MIT
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/platform/console.h"
#include "host/platform/keys.h"
#include "host/platform/signals.h"

namespace platform {
namespace {

// How long the rest of an escape sequence or character may take to arrive.
constexpr int kSequenceWaitMs = 50;

bool writeAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

// The terminal's state; touched by signal handlers, so kept as plain data.
struct Terminal {
  termios saved;
  termios keyMode;
  volatile sig_atomic_t active;  // key mode is in force
  bool used;                     // standard input is a terminal in key mode
};
Terminal terminal{};

// Bytes read from the terminal that belong to keys not yet handed out.
unsigned char pending[64];
std::size_t pendingLength = 0;

void restoreTerminal() {
  if (terminal.active) {
    tcsetattr(STDIN_FILENO, TCSANOW, &terminal.saved);
    terminal.active = 0;
  }
}

void enterKeyMode() {
  if (tcsetattr(STDIN_FILENO, TCSANOW, &terminal.keyMode) == 0) terminal.active = 1;
}

void restoreAtExit() {
  restoreTerminal();
}

void echo(const unsigned char* key, std::size_t length) {
  // The echo is best effort, as on the console the dialogue imitates.
  writeAll(STDOUT_FILENO, reinterpret_cast<const char*>(key), length);
}

// Waits until standard input has something to read, for a descriptor that
// was left non-blocking. Returns 0 or errno.
int waitForInput(int waitMs, bool& ready) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  int r;
  do {
    r = poll(&p, 1, waitMs);
  } while (r < 0 && errno == EINTR);
  ready = r > 0;
  return r < 0 ? errno : 0;
}

bool wouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// One byte from a pipe or file.
Key readPlainKey() {
  unsigned char byte;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) break;
    if (n == 0) return Key{KeyStatus::End, false, 0, 0};
    if (errno == EINTR) continue;
    bool ready = false;
    if (wouldBlock(errno) && waitForInput(-1, ready) == 0) continue;
    return Key{KeyStatus::Failed, false, 0, errno};
  }
  echo(&byte, 1);
  return Key{KeyStatus::Key, true, byte, 0};
}

// Reads what the terminal has into `pending`; waitMs < 0 waits for good.
// Returns 1 when bytes came, 0 on time-out, -1 on end of input or an error.
int fillPending(int waitMs, Key& failure) {
  if (waitMs >= 0) {
    bool ready = false;
    if (const int e = waitForInput(waitMs, ready); e != 0) {
      failure = Key{KeyStatus::Failed, false, 0, e};
      return -1;
    }
    if (!ready) return 0;
  }
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, pending + pendingLength, sizeof pending - pendingLength);
    if (n > 0) {
      pendingLength += static_cast<std::size_t>(n);
      return 1;
    }
    if (n == 0) {
      failure = Key{KeyStatus::End, false, 0, 0};
      return -1;
    }
    if (errno == EINTR) continue;
    bool ready = false;
    if (wouldBlock(errno) && waitForInput(-1, ready) == 0) continue;
    failure = Key{KeyStatus::Failed, false, 0, errno};
    return -1;
  }
}

Key readTerminalKey() {
  Key failure;
  std::size_t length = 0;
  for (;;) {
    if (pendingLength == 0) {
      if (fillPending(-1, failure) < 0) return failure;
    }
    const bool roomLeft = pendingLength < sizeof pending;
    length = keyLength(pending, pendingLength, roomLeft);
    if (length > 0) break;
    // The start of a longer key: the rest comes at once or not at all.
    const int r = fillPending(kSequenceWaitMs, failure);
    if (r == 0 || (r < 0 && failure.status == KeyStatus::End)) {
      length = keyLength(pending, pendingLength, false);
      break;
    }
    if (r < 0) return failure;
  }
  if (echoableOnTerminal(pending, length)) echo(pending, length);
  Key key{KeyStatus::Key, length == 1, pending[0], 0};
  std::memmove(pending, pending + length, pendingLength - length);
  pendingLength -= length;
  return key;
}

}  // namespace

bool writeOutput(std::string_view text) {
  return writeAll(STDOUT_FILENO, text.data(), text.size());
}

bool writeLines(std::string_view text) {
  return writeOutput(text);
}

void writeError(std::string_view text) {
  writeAll(STDERR_FILENO, text.data(), text.size());
}

bool outputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

bool inputIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}

void beginKeys() {
  if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &terminal.saved) != 0) return;
  terminal.keyMode = terminal.saved;
  // Keys at once and unechoed; Enter as CR; all eight bits; Ctrl-C and
  // Ctrl-Z still act as signals.
  terminal.keyMode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
  terminal.keyMode.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | ISTRIP));
  terminal.keyMode.c_cc[VMIN] = 1;
  terminal.keyMode.c_cc[VTIME] = 0;
  terminal.used = true;
  static bool registered = false;
  if (!registered) {
    std::atexit(restoreAtExit);
    registered = true;
  }
  catchSignals(restoreTerminal, enterKeyMode);
  enterKeyMode();
}

void endKeys() {
  if (!terminal.used) return;
  releaseSignals();
  restoreTerminal();
  terminal.used = false;
  pendingLength = 0;
}

Key readKeyWithEcho() {
  return terminal.used ? readTerminalKey() : readPlainKey();
}

}  // namespace platform
