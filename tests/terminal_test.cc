// SPDX-License-Identifier: MIT
// The dialogue on a real pseudo-terminal: key mode, echo, sequences as one
// key, and the terminal's settings on every way out; and the Windows
// program's console under Wine, which shows on the same terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/patch.h"
#include "labels.h"
#include "run.h"
#include "samples/images.h"

namespace {

using samples::convertedFile;
using samples::sampleFile;
using testing_run::readFile;
using testing_run::TempDir;
using testing_run::writeFile;

constexpr auto kPatience = std::chrono::seconds(20);
const char kMenuEnd[] = "(mode 51 hex)";
const char kChecklistEnd[] = "Press Enter Key to continue";

// How trelvan is started on the terminal.
struct Start {
  bool jobControl = false;   // a small shell in between runs it as its own job
  int ignored = 0;           // a signal it inherits as ignored
  bool nonBlocking = false;  // its standard input is left non-blocking
  // The Windows program: run by a Command Prompt (cmd /c), which shares
  // the console, rather than on a console of its own, as from Explorer.
  bool commandPrompt = false;
  const char* argument = nullptr;  // one command-line argument
};

// trelvan on the slave side of a new pseudo-terminal. With job control, a
// small shell in between runs it as its own foreground job, reports
// "stopped PID" when it stops and exits with its status.
class Terminal {
 public:
  Terminal(const std::string& dir, Start start = {}) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ < 0) throw std::runtime_error("forkpty");
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      if (start.ignored != 0) signal(start.ignored, SIG_IGN);
      if (start.nonBlocking) fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
      if (!start.jobControl) execTrelvan(start);
      shell(start);
    }
  }
  ~Terminal() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }

  void send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads until `text` has appeared in what the terminal shows since the
  // last call; returns all of that.
  std::string readUntil(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (seen_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "never shown: " << text << "\nshown: " << seen_;
        break;
      }
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        ADD_FAILURE() << "terminal closed before: " << text << "\nshown: " << seen_;
        break;
      }
      seen_.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t end = seen_.find(text);
    const std::string upTo = end == std::string::npos ? seen_ : seen_.substr(0, end + text.size());
    seen_.erase(0, upTo.size());
    return upTo;
  }

  termios settings() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }

  bool inKeyMode() const { return (settings().c_lflag & (ICANON | ECHO)) == 0; }

  // Waits for key mode to be `on`; false when it never came.
  bool waitForKeyMode(bool on) const {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (inKeyMode() != on) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  int sendSignal(int sig) const { return kill(pid_, sig); }

  // From the start to the menu, with Enter at the checklist.
  void reachMenu() {
    readUntil(kChecklistEnd);
    send("\r");
    readUntil(kMenuEnd);
  }

  // The exit status, or 128 + the signal that ended it.
  int wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }

 private:
  // The program under test: this build's, or the one TRELVAN_TEST_PROGRAM
  // names, through TRELVAN_TEST_RUNNER (Wine) where that is set.
  [[noreturn]] static void execTrelvan(const Start& start) {
    const char* program = std::getenv("TRELVAN_TEST_PROGRAM");
    const char* runner = std::getenv("TRELVAN_TEST_RUNNER");
    const char* argument = start.argument;
    // Wine takes the command line's bytes in the locale's encoding; the
    // tests' names are UTF-8.
    if (runner != nullptr && *runner != '\0') setenv("LC_ALL", "C.UTF-8", 1);
    if (program != nullptr && *program != '\0') {
      if (runner != nullptr && *runner != '\0' && start.commandPrompt) {
        execlp(runner, runner, "cmd", "/c", program, argument, static_cast<char*>(nullptr));
      } else if (runner != nullptr && *runner != '\0') {
        execlp(runner, runner, program, argument, static_cast<char*>(nullptr));
      } else {
        execl(program, program, argument, static_cast<char*>(nullptr));
      }
    } else {
      execl(TRELVAN_BINARY, TRELVAN_BINARY, argument, static_cast<char*>(nullptr));
    }
    _exit(127);
  }

  [[noreturn]] static void shell(const Start& start) {
    signal(SIGTTOU, SIG_IGN);
    int go[2];
    if (pipe(go) != 0) _exit(125);
    const pid_t job = fork();
    if (job == 0) {
      // Starts once the shell has said who it is.
      char c;
      close(go[1]);
      if (read(go[0], &c, 1) != 1) _exit(125);
      signal(SIGTTOU, SIG_DFL);
      execTrelvan(start);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    const std::string hello = "job " + std::to_string(job) + "\n";
    if (write(STDOUT_FILENO, hello.data(), hello.size()) < 0) _exit(125);
    if (write(go[1], "g", 1) != 1) _exit(125);
    for (;;) {
      int status = 0;
      if (waitpid(job, &status, WUNTRACED) < 0) _exit(125);
      if (WIFSTOPPED(status)) {
        const std::string line = "stopped " + std::to_string(job) + "\n";
        if (write(STDOUT_FILENO, line.data(), line.size()) < 0) _exit(125);
        continue;
      }
      _exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
    }
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string seen_;
};

TEST(TerminalPosix, EnterEchoesAsCarriageReturnAndTheFormatIsTaken) {
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  Terminal t(dir.path());
  // The terminal shows each LF as CR LF.
  t.readUntil(std::string(kChecklistEnd) + "\r\r\n");
  ASSERT_TRUE(t.waitForKeyMode(true));
  EXPECT_EQ(t.settings().c_iflag & ICRNL, 0u);
  t.send("\r");
  // The lone CR echo, then the menu at the start of the line below.
  const std::string menu = t.readUntil(kMenuEnd);
  EXPECT_EQ(menu.rfind("\r Select the monitor", 0), 0u) << menu;
  t.send("2");
  EXPECT_NE(t.readUntil("Installed Successfully").find("2 Installed"), std::string::npos);
  EXPECT_EQ(t.wait(), 0);
  EXPECT_FALSE(t.inKeyMode());
  EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), 2));
}

TEST(TerminalPosix, KeysThatSendSequencesAreRefusedWhole) {
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  Terminal t(dir.path());
  t.readUntil(kChecklistEnd);
  // A cursor key is "any key" at the checklist.
  t.send("\x1b[A");
  t.readUntil(kMenuEnd);
  struct Key {
    const char* name;
    const char* bytes;
  };
  for (const Key k : {Key{"F5", "\x1b[15~"},
                      Key{"Alt+1",
                          "\x1b"
                          "1"},
                      Key{"F1", "\x1bOP"}, Key{"e acute", "\xc3\xa9"}, Key{"Ctrl+A", "\x01"}}) {
    SCOPED_TRACE(k.name);
    t.send(k.bytes);
    const std::string shown = t.readUntil(kMenuEnd);
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    EXPECT_EQ(shown.find('\x01'), std::string::npos);
  }
  t.send("\x1b");  // a lone Escape
  t.readUntil(kMenuEnd);
  t.send("4");
  t.readUntil("Installed Successfully");
  EXPECT_EQ(t.wait(), 0);
  EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), 4));
}

TEST(TerminalPosix, InterruptRestoresTheTerminalAndLeavesTheFile) {
  for (const char* where : {"checklist", "menu"}) {
    SCOPED_TRACE(where);
    TempDir dir;
    writeFile(dir / "123.SET", sampleFile());
    Terminal t(dir.path());
    t.readUntil(kChecklistEnd);
    if (std::string(where) == "menu") {
      t.send("\r");
      t.readUntil(kMenuEnd);
    }
    ASSERT_TRUE(t.waitForKeyMode(true));
    t.send("\x03");
    EXPECT_EQ(t.wait(), 128 + SIGINT);
    EXPECT_FALSE(t.inKeyMode());
    EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());
    EXPECT_EQ(testing_run::listing(dir.path()), std::vector<std::string>{"123.SET"});
  }
}

TEST(TerminalPosix, StopAndResume) {
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  Terminal t(dir.path(), Start{true});
  t.readUntil(kChecklistEnd);
  t.send("\r");
  t.readUntil(kMenuEnd);
  ASSERT_TRUE(t.waitForKeyMode(true));
  t.send("\x1a");
  t.readUntil("stopped ");
  const pid_t job = std::stoi(t.readUntil("\n"));
  EXPECT_FALSE(t.inKeyMode());
  ASSERT_EQ(kill(job, SIGCONT), 0);
  ASSERT_TRUE(t.waitForKeyMode(true));
  t.send("6");
  t.readUntil("Installed Successfully");
  EXPECT_EQ(t.wait(), 0);
  EXPECT_FALSE(t.inKeyMode());
  EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), 6));
}

TEST(TerminalPosix, AMessageAfterTheEchoedKeyStartsOnALineOfItsOwn) {
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  Terminal t(dir.path());
  t.reachMenu();
  // While the menu waits, another run takes the lock.
  writeFile(dir / "123SET.NEW", "");
  t.send("2");
  const std::string shown = t.readUntil("a conversion is running");
  EXPECT_NE(shown.find("2\r\r\ntrelvan: 123.SET: a conversion is running"), std::string::npos)
      << shown;
  EXPECT_EQ(t.wait(), 1);
  EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());
}

ALIKE_TEST(TerminalWindows, CtrlCAtAPromptEndsWithTheConsolesStatus) {
  if (!testing_run::againstWindows()) GTEST_SKIP() << "the Windows program on a console";
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  Terminal t(dir.path());
  t.reachMenu();
  t.send("\x03");
  // STATUS_CONTROL_C_EXIT, of which a POSIX parent sees the low byte; never
  // the 0 of success.
  EXPECT_EQ(t.wait(), 0xC000013A & 0xFF);
  EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());
  EXPECT_EQ(testing_run::listing(dir.path()), std::vector<std::string>{"123.SET"});
}

// On the Windows console a key without a character arrives as 00h or E0h
// and its scan code; the two are one key, which the menu refuses once.
// (Wine's console turns cursor keys, not function keys, into such keys.)
ALIKE_TEST(TerminalWindows, ACursorKeyIsOneRefusedKey) {
  if (!testing_run::againstWindows()) GTEST_SKIP() << "the Windows program on a console";
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  Terminal t(dir.path());
  t.reachMenu();
  // Down: E0h, then its scan code 50h, which as a key would be "P".
  t.send("\x1b[B");
  t.readUntil(kMenuEnd);
  t.send("2");
  const std::string shown = t.readUntil("Installed Successfully");
  EXPECT_EQ(shown.find(kMenuEnd), std::string::npos) << "one menu after Down: " << shown;
  // On a console of its own, it waits for a key before its window closes.
  t.readUntil("Press any key to close this window");
  t.send(" ");
  EXPECT_EQ(t.wait(), 0);
  EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), 2));
}

// Started from Explorer, the program has its console to itself, and the
// window would close the moment it ends: it asks for a key first. In a
// Command Prompt it does not.
ALIKE_TEST(TerminalWindows, AConsoleOfItsOwnWaitsForAKeyBeforeClosing) {
  if (!testing_run::againstWindows()) GTEST_SKIP() << "the Windows program on a console";
  TempDir dir;
  for (const bool commandPrompt : {false, true}) {
    SCOPED_TRACE(commandPrompt);
    Start start;
    start.commandPrompt = commandPrompt;
    start.argument = "--version";
    Terminal t(dir.path(), start);
    t.readUntil("NO WARRANTY");
    // In the Command Prompt it ends without a key.
    if (!commandPrompt) {
      t.readUntil("Press any key to close this window");
      t.send("x");
    }
    EXPECT_EQ(t.wait(), 0);
  }
}

// A console shows every name as it is spelled, whatever its code page:
// the program writes characters to it, not bytes.
ALIKE_TEST(TerminalWindows, ANameShowsOnTheConsoleAsSpelled) {
  if (!testing_run::againstWindows()) GTEST_SKIP() << "the Windows program on a console";
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "日本語").c_str(), 0755), 0);
  Start start;
  start.commandPrompt = true;
  start.argument = "--check";
  Terminal t(dir / "日本語", start);
  const std::string shown = t.readUntil("\n");
  EXPECT_NE(shown.find("no such file in " + testing_run::shownPath(dir / "日本語")),
            std::string::npos)
      << shown;
  EXPECT_EQ(t.wait(), 1);
}

TEST(TerminalPosix, SignalsTheCallerIgnoresStayIgnored) {
  struct Case {
    int sig;
    const char* key;  // the key that sends it, or none: sent with kill
  };
  for (const Case c : {Case{SIGINT, "\x03"}, Case{SIGQUIT, "\x1c"}, Case{SIGTERM, nullptr},
                       Case{SIGHUP, nullptr}}) {
    SCOPED_TRACE(c.sig);
    TempDir dir;
    writeFile(dir / "123.SET", sampleFile());
    Terminal t(dir.path(), Start{false, c.sig});
    t.readUntil(kChecklistEnd);
    ASSERT_TRUE(t.waitForKeyMode(true));
    if (c.key != nullptr) {
      t.send(c.key);
    } else {
      ASSERT_EQ(t.sendSignal(c.sig), 0);
    }
    // The prompt waits on, as it would in any program.
    t.send("\r");
    t.readUntil(kMenuEnd);
    t.send("5");
    t.readUntil("Installed Successfully");
    EXPECT_EQ(t.wait(), 0);
    EXPECT_FALSE(t.inKeyMode());
    EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), 5));
  }
}

TEST(TerminalPosix, ANonBlockingTerminalIsWaitedFor) {
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  Start start;
  start.nonBlocking = true;
  Terminal t(dir.path(), start);
  t.readUntil(kChecklistEnd);
  ASSERT_TRUE(t.waitForKeyMode(true));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  t.send("\r");
  t.readUntil(kMenuEnd);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  t.send("\x1b[A");  // a sequence, whose rest is waited for too
  t.readUntil(kMenuEnd);
  t.send("3");
  t.readUntil("Installed Successfully");
  EXPECT_EQ(t.wait(), 0);
  EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), 3));
}

TEST(TerminalPosix, TerminationSignalsRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    writeFile(dir / "123.SET", sampleFile());
    Terminal t(dir.path(), Start{true});
    const std::string start = t.readUntil(kChecklistEnd);
    const std::size_t at = start.find("job ");
    ASSERT_NE(at, std::string::npos) << start;
    const pid_t job = std::stoi(start.substr(at + 4));
    ASSERT_TRUE(t.waitForKeyMode(true));
    ASSERT_EQ(kill(job, sig), 0);
    EXPECT_EQ(t.wait(), 128 + sig);
    EXPECT_FALSE(t.inKeyMode());
    EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());
  }
}

}  // namespace

namespace {

// Everything trelvan ARGS writes to a terminal, with NO_COLOR set as asked.
std::string shownOnTerminal(const std::string& dir, std::vector<std::string> args,
                            const char* noColor) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (noColor != nullptr) {
      setenv("NO_COLOR", noColor, 1);
    } else {
      unsetenv("NO_COLOR");
    }
    std::vector<char*> argv{const_cast<char*>(TRELVAN_BINARY)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string shown;
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) {
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  waitpid(pid, nullptr, 0);
  close(master);
  return shown;
}

TEST(TerminalPosix, DryRunMarksChangesInColourUnlessNoColor) {
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  const std::string colour = shownOnTerminal(dir.path(), {"-n", "-f", "2"}, nullptr);
  EXPECT_NE(colour.find("\x1b[1;31m84\x1b[0m"), std::string::npos) << colour;
  EXPECT_EQ(colour.find("^^"), std::string::npos);
  for (const char* off : {"1", "yes"}) {
    const std::string plain = shownOnTerminal(dir.path(), {"-n", "-f", "2"}, off);
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);
    EXPECT_NE(plain.find("^^"), std::string::npos);
  }
  EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());
}

}  // namespace
