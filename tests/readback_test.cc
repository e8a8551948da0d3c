// SPDX-License-Identifier: MIT
// trelvan says a file was converted or turned back only when 123.SET holds
// it: another program that changes 123SET.NEW or 123.SET while trelvan
// writes them (TRELVAN.EXE in DOSBox on the same folder, say) is found by
// reading them back, and no success is claimed. Each case holds trelvan at
// a system call (strace) while the test plays the other program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "run.h"
#include "samples/images.h"

namespace {

using samples::convertedFile;
using samples::sampleFile;
using testing_run::listing;
using testing_run::readFile;
using testing_run::TempDir;
using testing_run::writeFile;

bool haveStrace() {
  return access("/usr/bin/strace", X_OK) == 0;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

long sizeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Waits (up to ten seconds) until `ready` holds, then does `act`.
void when(const std::function<bool()>& ready, const std::function<void()>& act) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ready() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  act();
}

TEST(ReadBack, AnotherProgramsChangeIsNeverCalledSuccess) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  const std::string old = sampleFile(40000);
  const std::string converted = convertedFile(old, 2);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string before;  // 123.SET before the run
    std::string after;   // what trelvan should have made of it
    // Where trelvan is held: its fsync of 123SET.NEW, or its rename.
    const char* call;
    // What the other program does then, in the folder.
    std::function<void(const std::string& dir)> meddle;
    std::string left;     // 123.SET afterwards
    std::string message;  // a part of standard error
    std::vector<std::string> names;
  };
  auto truncateNew = [](const std::string& dir) {
    // As DOSBox creates a file it was told is not there: with truncation.
    close(open((dir + "/123SET.NEW").c_str(), O_WRONLY | O_TRUNC));
  };
  const std::string beforeRename =
      "trelvan: 123.SET: another program changed 123SET.NEW while trelvan wrote it, so trelvan "
      "left 123.SET as it was; trelvan --check shows what it holds now";
  const std::string afterRename =
      "trelvan: 123.SET: another program changed 123.SET while trelvan wrote it; trelvan "
      "--check shows what it holds now";
  const std::vector<std::string> both = {"123.SET", "123SET.NEW"};
  const std::vector<std::string> one = {"123.SET"};
  const std::vector<Case> cases = {
      {"123SET.NEW truncated",
       {"-f", "2"},
       old,
       converted,
       "fsync",
       truncateNew,
       old,
       beforeRename,
       both},
      {"123SET.NEW replaced by the same bytes",
       {"-f", "2"},
       old,
       converted,
       "fsync",
       [&](const std::string& dir) {
         writeFile(dir + "/other", converted);
         rename((dir + "/other").c_str(), (dir + "/123SET.NEW").c_str());
       },
       old,
       beforeRename,
       both},
      {"123SET.NEW written over",
       {"-f", "2"},
       old,
       converted,
       "fsync",
       [&](const std::string& dir) { writeFile(dir + "/123SET.NEW", convertedFile(old, 7)); },
       old,
       beforeRename,
       both},
      {"123SET.NEW truncated while turning back",
       {"--undo"},
       converted,
       old,
       "fsync",
       truncateNew,
       converted,
       beforeRename,
       both},
      {"123.SET replaced by the same bytes",
       {"-f", "2"},
       old,
       converted,
       "rename",
       [&](const std::string& dir) {
         writeFile(dir + "/other", converted);
         rename((dir + "/other").c_str(), (dir + "/123.SET").c_str());
       },
       converted,
       afterRename,
       one},
      {"123.SET truncated",
       {"-f", "2"},
       old,
       converted,
       "rename",
       [](const std::string& dir) { truncate((dir + "/123.SET").c_str(), 0); },
       "",
       afterRename,
       one},
      {"123.SET put back while turning back",
       {"--undo"},
       converted,
       old,
       "rename",
       [&](const std::string& dir) { writeFile(dir + "/123.SET", converted); },
       converted,
       afterRename,
       one},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir / "123.SET", c.before);
    testing_run::Run how;
    how.dir = dir.path();
    how.args = c.args;
    how.wrapper = {"/usr/bin/env",
                   "ASAN_OPTIONS=detect_leaks=0",
                   "/usr/bin/strace",
                   "-qq",
                   "-o",
                   "/dev/null",
                   "-e",
                   std::string("trace=") + c.call,
                   "-e",
                   std::string("inject=") + c.call + ":delay_exit=1500000",
                   "-P",
                   "123SET.NEW",
                   "-P",
                   dir / "123SET.NEW"};
    const long whole = static_cast<long>(c.after.size());
    std::thread other([&] {
      const std::string fresh = dir / "123SET.NEW";
      if (std::string(c.call) == "fsync") {
        // Held after its fsync: 123SET.NEW is whole.
        when([&] { return sizeOf(fresh) == whole; }, [&] { c.meddle(dir.path()); });
      } else {
        // Held after its rename: 123SET.NEW was made, and is 123.SET now.
        when([&] { return exists(fresh); }, [] {});
        when([&] { return !exists(fresh); }, [&] { c.meddle(dir.path()); });
      }
    });
    auto r = testing_run::run(how);
    other.join();
    const std::string note = "/usr/bin/strace: Requested path";
    for (std::size_t at; (at = r.err.find(note)) != std::string::npos;) {
      r.err.erase(at, r.err.find('\n', at) + 1 - at);
    }
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Neither " Installed Successfully" nor that it was turned back.
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(readFile(dir / "123.SET") == c.left);
    // The other program's 123SET.NEW is its own: it stays.
    EXPECT_EQ(listing(dir.path()), c.names);
  }
}

}  // namespace
