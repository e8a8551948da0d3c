// SPDX-License-Identifier: MIT
#include "run.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_run {

// Runs a program as a child process with chosen standard streams and gathers its output, exit
// status and peak memory, beside helpers for scratch folders, files and comparing text. run()
// makes the pipes and forks; the child goes through startChild() to exec, while the parent feeds
// and drains it in exchange() before reaping it. The environment variable naming the program
// decides both what commandFor() starts and, through againstWindows(), how output and paths are
// converted.
TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/trelvan-test-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  // mkdtemp makes the folder with mode 0700; a run with asNobody set must be able to enter it as
  // user 65534.
  chmod(path_.c_str(), 0755);
}

TempDir::~TempDir() {
  const std::string command = "rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0) {
    // Left for the system's cleaning of its temporary directory.
  }
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// A file that can't be opened gives an empty string, just as an empty file does.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      names.emplace_back(e->d_name);
    }
  }
  closedir(d);
  // readdir promises no order, so sorting lets a test compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

std::string fromEnvironment(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : otherwise;
}

}  // namespace

bool againstWindows() {
  const std::string program = fromEnvironment("TRELVAN_TEST_PROGRAM", TRELVAN_BINARY);
  return program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
}

std::string unwrapped(std::string text) {
  for (std::size_t at; (at = text.find("\n  ")) != std::string::npos;) {
    // A CR before the LF goes too: in "one\r\n  two" the LF is at 4, so four characters from 3
    // become one space, giving "one two".
    const std::size_t cr = at > 0 && text[at - 1] == '\r' ? 1 : 0;
    text.replace(at - cr, 3 + cr, " ");
  }
  return text;
}

std::string unixLines(std::string text) {
  // Erasing the CR leaves `at` on the LF, so one CR goes per line end: "\r\r\n" becomes "\r\n".
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
  return text;
}

std::string shownLines(std::string text) {
  return againstWindows() ? unixLines(std::move(text)) : text;
}

std::string shownPath(const std::string& posixPath) {
  if (!againstWindows()) return posixPath;
  // Wine shows the root of the POSIX file system as drive Z:.
  std::string path = "Z:" + posixPath;
  // For example, /tmp/a becomes Z:\tmp\a.
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

namespace {

// The command line that runs trelvan as `how` asks.
std::vector<std::string> commandFor(const Run& how) {
  if (!how.command.empty()) return how.command;
  std::vector<std::string> argv = how.wrapper;
  if (how.asNobody) {
    // Placed after the wrapper, so the wrapper itself keeps its privileges and what follows
    // setpriv runs without them.
    argv.insert(argv.end(),
                {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  }
  const std::string runner = fromEnvironment("TRELVAN_TEST_RUNNER", "");
  if (!runner.empty()) argv.push_back(runner);
  argv.push_back(fromEnvironment("TRELVAN_TEST_PROGRAM", TRELVAN_BINARY));
  argv.insert(argv.end(), how.args.begin(), how.args.end());
  return argv;
}

// In the child: the folder and standard streams `how` asks for, then exec.
[[noreturn]] void startChild(const Run& how, const std::vector<std::string>& argv, const int in[2],
                             const int out[2], const int err[2]) {
  // Status 126 reports a failed set-up step and 127 a failed exec. _exit skips the exit handlers
  // and stdio buffers copied from the parent.
  if (chdir(how.dir.c_str()) != 0) _exit(126);
  if (how.closeInput) {
    close(STDIN_FILENO);
  } else if (!how.inputFile.empty()) {
    const int file = open(how.inputFile.c_str(), O_RDONLY);
    if (file < 0) _exit(126);
    dup2(file, STDIN_FILENO);
  } else if (how.input) {
    dup2(in[0], STDIN_FILENO);
    // The flag belongs to the pipe's read end, so the parent's writes still block.
    if (how.nonBlockingInput) fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
  } else {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
  }
  if (how.output == Run::Output::Closed) {
    close(STDOUT_FILENO);
  } else if (how.output == Run::Output::BrokenPipe) {
    int broken[2];
    if (pipe(broken) != 0) _exit(126);
    // With its one reader gone before exec, the program's first write to the pipe meets SIGPIPE,
    // or EPIPE where that signal is ignored.
    close(broken[0]);
    dup2(broken[1], STDOUT_FILENO);
    close(broken[1]);
  } else {
    dup2(out[1], STDOUT_FILENO);
  }
  // With WithErrors both streams share one pipe, which keeps the order of their writes; result.err
  // then stays empty.
  dup2(how.output == Run::Output::WithErrors ? out[1] : err[1], STDERR_FILENO);
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
  // What a shell hands on, unless the case asks otherwise; the tests ignore
  // SIGPIPE themselves.
  signal(SIGPIPE, how.ignorePipeSignal ? SIG_IGN : SIG_DFL);
  // Wine takes the command line's bytes in the locale's encoding; the
  // tests' names are UTF-8.
  if (!fromEnvironment("TRELVAN_TEST_RUNNER", "").empty()) setenv("LC_ALL", "C.UTF-8", 1);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// In the parent: feeds `input` to the child and collects what it writes
// until both its outputs close.
void exchange(const std::string& input, int inFd, int outFd, int errFd, Result& result) {
  std::size_t written = 0;
  // Empty input is closed at once, so that a child reading the pipe sees end of file.
  if (written == input.size()) {
    close(inFd);
    inFd = -1;
  }
  int open = 2;
  while (open > 0 || inFd >= 0) {
    // poll skips negative descriptors and reports no events for them, so a stream is retired by
    // setting it to -1.
    pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll");
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, since a closed pipe may report POLLHUP without POLLIN; the read
      // then returns 0 and ends the stream.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        (i == 0 ? outFd : errFd) = -1;
        --open;
      }
    }
    if (inFd >= 0 && fds[2].revents != 0) {
      const ssize_t n = write(inFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A failed write, as when the child exits without reading its input, drops the rest and
      // doesn't fail the run.
      if (n < 0 || written == input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
  }
}

}  // namespace

Result run(const Run& how) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  const std::vector<std::string> argv = commandFor(how);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) startChild(how, argv, in, out, err);
  // The child's ends must be closed here: while the parent held out[1] or err[1], exchange() would
  // never see end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Must come before exchange() writes, or a child that stops reading would kill the test process.
  signal(SIGPIPE, SIG_IGN);
  // Late enough that a non-blocking reader finds nothing at first.
  if (how.nonBlockingInput) usleep(100 * 1000);

  Result result;
  exchange(how.input.value_or(""), in[1], out[0], err[0], result);
  int status = 0;
  rusage usage{};
  // wait4 gives the resource usage of this one child; an interrupted wait is tried again.
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.peakKiB = usage.ru_maxrss;
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  // Copied before the conversions below, which change out and err.
  result.rawOut = result.out;
  result.rawErr = result.err;
  if (againstWindows()) {
    result.out = unixLines(std::move(result.out));
    result.err = unixLines(std::move(result.err));
  }
  result.err = unwrapped(std::move(result.err));
  return result;
}

Result trelvan(const std::string& dir, std::vector<std::string> args, std::string input) {
  Run how;
  how.dir = dir;
  how.args = std::move(args);
  // Always sets input, so even an empty string arrives through a pipe and not from /dev/null.
  how.input = std::move(input);
  return run(how);
}

}  // namespace testing_run
