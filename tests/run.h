// SPDX-License-Identifier: MIT
// Running the real trelvan binary in a temporary folder, as a user would.
#ifndef TRELVAN_TESTS_RUN_H_
#define TRELVAN_TESTS_RUN_H_

#include <optional>
#include <string>
#include <vector>

namespace testing_run {

// A fresh folder under the system's temporary directory, removed with all
// it holds when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);
std::string readFile(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> listing(const std::string& dir);

struct Result {
  int status = -1;  // exit status, or -1 when ended by a signal
  int signal = 0;
  long peakKiB = 0;  // peak resident memory
  // Standard output and error; from the Windows program with its CR LF
  // line ends as LF (unixLines), and as they came in rawOut.
  // Standard error's messages each on one line (unwrapped), and as they
  // came in rawErr.
  std::string out;
  std::string err;
  std::string rawOut;
  std::string rawErr;
};

struct Run {
  std::vector<std::string> args;     // after the program's name
  std::string dir;                   // the working directory
  std::optional<std::string> input;  // standard input; none: /dev/null
  std::string inputFile;             // standard input from this file instead
  bool closeInput = false;           // start with standard input closed
  bool nonBlockingInput = false;     // the input pipe non-blocking, its bytes a moment late
  bool ignorePipeSignal = false;     // started with SIGPIPE ignored (else at its default)
  bool asNobody = false;             // drop root's privileges first
  std::vector<std::string> wrapper;  // a command that runs trelvan (strace …)
  std::vector<std::string> command;  // run this instead of trelvan and `args`
  // Standard output captured (in `out`, and standard error in `err`),
  // closed, a pipe nobody reads, or one pipe for both, as `2>&1 | cat` makes
  // (both in `out`).
  enum class Output { Captured, Closed, BrokenPipe, WithErrors } output = Output::Captured;
};

Result run(const Run& how);

// The tests of the dialogue and the options can also run against another
// build of trelvan: TRELVAN_TEST_PROGRAM names it and TRELVAN_TEST_RUNNER the
// command that runs it ("wine" for the Windows program).
bool againstWindows();

// `text` with each CR LF as LF.
std::string unixLines(std::string text);

// Messages wrapped to fit a screen (lines after a message's first indented
// by two spaces), each on one line again; LF or CR LF.
std::string unwrapped(std::string text);
// What a test expects of the program's output, as Result holds it: with
// unixLines where the program under test is the Windows one.
std::string shownLines(std::string text);
// How the program under test names a folder given as a POSIX path.
std::string shownPath(const std::string& posixPath);

// Shorthand: trelvan ARGS in DIR with INPUT on standard input.
Result trelvan(const std::string& dir, std::vector<std::string> args, std::string input = "");

}  // namespace testing_run

#endif  // TRELVAN_TESTS_RUN_H_
