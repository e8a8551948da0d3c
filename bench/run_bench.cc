// SPDX-License-Identifier: MIT
// A whole conversion against cp of the same file: both run as programs,
// interleaved, many times, each from the same input; reports the median
// wall-time ratio and the peak resident memory of each.
//
//   trelvan_runbench TRELVAN SAMPLE [RUNS] [DIR]
//
// DIR is where the runs take place (a new temporary folder by default).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// peakKiB holds ru_maxrss as wait4 reports it, which Linux counts in KiB, so it is printed without
// scaling.
struct Sample {
  double seconds;
  long peakKiB;
};

// The monotonic clock is used because setting the system time during a run would distort a
// difference of wall-clock readings.
double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The time covers fork, exec, the program's whole run and the wait for it, the same for both
// programs, so the start-up cost is part of each figure.
Sample runOnce(const std::vector<std::string>& argv, const std::string& dir) {
  const double start = now();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only the child changes directory; the parent's own relative paths stay valid.
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the execvp call; the null added
    // after them ends the list, as execvp requires.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only if execvp failed. _exit skips the stdio flush, which would write out the
    // parent's buffered output a second time.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 returns the usage of this one child, where getrusage would give a maximum over all
  // children so far. A signal only restarts the wait.
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const double seconds = now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", argv[0].c_str(), status);
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

void copyFile(const std::string& from, const std::string& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  FILE* out = std::fopen(to.c_str(), "wb");
  if (in == nullptr || out == nullptr) {
    std::perror("copy");
    std::exit(1);
  }
  char buffer[65536];
  bool ok = true;
  for (std::size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    ok = std::fwrite(buffer, 1, n, out) == n;
  }
  ok = !std::ferror(in) && ok;
  std::fclose(in);
  // fclose writes out what is still buffered, so a full disk may show only here.
  if (std::fclose(out) != 0 || !ok) {
    std::fprintf(stderr, "copy: %s to %s failed\n", from.c_str(), to.c_str());
    std::exit(1);
  }
}

// Takes a copy, since sorting would disturb the caller's order. With an even count it returns the
// upper middle value: for 1, 2, 3, 4 it picks index 2, which is 3. The list must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TRELVAN SAMPLE [RUNS] [DIR]\n", argv[0]);
    return 2;
  }
  // The children run in another directory, so a relative path has to be made absolute first.
  char* resolved = realpath(argv[1], nullptr);
  char* resolvedSample = realpath(argv[2], nullptr);
  if (resolved == nullptr || resolvedSample == nullptr) {
    std::perror("realpath");
    return 1;
  }
  const std::string trelvan = resolved;
  const std::string sample = resolvedSample;
  std::free(resolved);
  std::free(resolvedSample);
  // atoi gives 0 for text that is not a number, which the check below then refuses.
  const int runs = argc > 3 ? std::atoi(argv[3]) : 300;
  if (runs < 1) {
    std::fprintf(stderr, "%s: RUNS must be a whole number above 0\n", argv[0]);
    return 2;
  }
  std::string dir;
  if (argc > 4) {
    dir = argv[4];
  } else {
    char tmpl[] = "/tmp/trelvan-runbench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return 1;
    dir = tmpl;
  }
  copyFile(sample, dir + "/input.set");

  std::vector<double> ratios, convertTimes, copyTimes;
  long convertPeak = 0, copyPeak = 0;
  for (int i = 0; i < runs; ++i) {
    // Both start from the same bytes: a fresh 123.SET, no copy yet.
    copyFile(sample, dir + "/123.SET");
    // Without this, cp would overwrite the last run's file instead of creating one.
    unlink((dir + "/copy.set").c_str());
    const Sample convert = runOnce({trelvan, "--format", "2"}, dir);
    const Sample copy = runOnce({"cp", "input.set", "copy.set"}, dir);
    // The ratio is taken within each pair, so a slow spell of the machine that hits both runs
    // largely cancels out.
    ratios.push_back(convert.seconds / copy.seconds);
    convertTimes.push_back(convert.seconds);
    copyTimes.push_back(copy.seconds);
    convertPeak = std::max(convertPeak, convert.peakKiB);
    copyPeak = std::max(copyPeak, copy.peakKiB);
  }
  for (const char* name : {"123.SET", "input.set", "copy.set"}) unlink((dir + "/" + name).c_str());
  // Only a folder made here is removed, and rmdir needs it empty, hence the unlinks first.
  if (argc <= 4) rmdir(dir.c_str());

  std::printf("runs: %d, each trelvan --format 2 then cp, in %s\n", runs, dir.c_str());
  std::printf("median wall time: trelvan %.0f us, cp %.0f us\n", median(convertTimes) * 1e6,
              median(copyTimes) * 1e6);
  std::printf("median ratio trelvan/cp: %.2f\n", median(ratios));
  std::printf("peak resident memory: trelvan %ld KiB, cp %ld KiB\n", convertPeak, copyPeak);
  return 0;
}
