// SPDX-License-Identifier: MIT
// TRELVAN.EXE under DOSBox on a folder of the host, which the host's own
// programs change too: DOSBox's listing of it may be stale, it may hold two
// spellings of 123.SET, and trelvan may convert in it at the same moment.
// TRELVAN never claims a conversion that 123.SET does not hold, and never
// leaves a file of its own after a failure it could undo.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "dosbox.h"
#include "run.h"
#include "samples/images.h"

namespace {

using samples::convertedFile;
using samples::sampleFile;
using testing_dosbox::DosCase;
using testing_dosbox::DosResult;
using testing_dosbox::runUnderDosbox;
using testing_run::readFile;
using testing_run::unwrapped;
using testing_run::writeFile;
using Files = std::map<std::string, std::string>;

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The bytes of the file at `path` as one open of it finds them; false when
// there is no such file (the other program has moved it aside).
bool readIfThere(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  bytes.clear();
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return true;
}

// Waits, up to a minute, for DOSBox to make `path`.
bool waitFor(const std::string& path) {
  for (int i = 0; i < 6000 && !exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return exists(path);
}

// Lines that list the case's folder, so that DOSBox keeps that listing,
// then say so in C:\R\NAME.LST and wait for D:\NAME.GO from the test.
// DOSBox's own IF EXIST looks in its listing: D:'s is read again each time.
std::vector<std::string> listThenWait(const std::string& name) {
  return {"DIR >NUL", "ECHO LISTED>C:\\R\\" + name + ".LST",           ":W" + name, "D:", "RESCAN",
          "C:",       "IF NOT EXIST D:\\" + name + ".GO GOTO W" + name};
}

// The folder of drive D:, beside C:'s.
std::string driveD(const std::string& c) {
  return c.substr(0, c.rfind('/')) + "/d";
}

// Every line of what TRELVAN showed fits the screen.
void expectFits(const DosResult& r) {
  for (const std::string& shown : {r.err, r.out}) {
    for (std::size_t at = 0, end; at < shown.size(); at = end + 1) {
      end = shown.find_first_of("\r\n", at);
      if (end == std::string::npos) end = shown.size();
      EXPECT_LE(end - at, 79u) << shown.substr(at, end - at);
    }
  }
}

TEST(DosStore, AFolderChangedOnTheHostIsNeverTakenFromAStaleListing) {
  SKIP_WITHOUT_DOS();
  const std::string sample = sampleFile();
  const std::string other = convertedFile(sample, 3);
  // What the host puts in the folder once DOSBox has listed it.
  struct Case {
    const char* name;
    std::string args;
    std::string keys;
    const char* file;  // made on the host after the listing
    std::string err;   // a part of standard error
  };
  const std::vector<Case> cases = {
      // A run of the host program that was stopped: its lock.
      {"NEWF7", "/F:7", "", "123SET.NEW",
       "TRELVAN: 123SET.NEW: the folder's listing does not show it, but DOS finds it: the "
       "listing is stale (in DOSBox type RESCAN); 123.SET is unchanged"},
      {"NEWDLG", "", "\r2", "123SET.NEW",
       "TRELVAN: 123SET.NEW: the folder's listing does not show it, but DOS finds it"},
      {"NEWUNDO", "/U", "", "123SET.NEW", "TRELVAN: 123SET.NEW: the folder's listing"},
      // A 123SET.OLD that DOSBox would rename 123.SET over: the rename is
      // refused, with its likely causes, and the new file goes.
      {"OLDF7", "/F:7", "", "123SET.OLD",
       "TRELVAN: 123.SET: cannot rename it: another program may use the folder, or its listing "
       "is stale (in DOSBox type RESCAN)"},
  };
  std::vector<DosCase> runs;
  for (const Case& c : cases) {
    DosCase run;
    run.name = c.name;
    run.args = c.args;
    run.keys = c.keys;
    run.files = {{"123.SET", c.args == "/U" ? convertedFile(sample, 2) : sample}};
    run.before = listThenWait(c.name);
    runs.push_back(run);
  }
  const std::vector<DosResult> results =
      runUnderDosbox(runs, {}, [&](const std::string& drive, const std::atomic<bool>&) {
        for (const Case& c : cases) {
          const std::string r = drive + "/R/" + c.name;
          if (!waitFor(r + ".LST")) return;
          writeFile(drive + "/" + c.name + "/" + c.file, other);
          writeFile(driveD(drive) + "/" + c.name + ".GO", "");
        }
      });
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const DosResult& r = results[i];
    EXPECT_EQ(r.status, "1") << r.err;
    EXPECT_NE(unwrapped(r.err).find(cases[i].err), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("file not found"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Installed Successfully"), std::string::npos) << r.out;
    expectFits(r);
    // Every file as it was: the host's is the host's, and none of TRELVAN's.
    EXPECT_TRUE((r.files == Files{{"123.SET", runs[i].files["123.SET"]}, {cases[i].file, other}}))
        << r.files.size();
  }
}

// Another program empties TRELVAN's 123SET.NEW once it is written, before
// it takes 123.SET's place: read back, 123.SET is not the file TRELVAN
// wrote, which it says, and 123SET.OLD, the file it replaced, stays.
TEST(DosStore, SuccessOnlyWhen123SetHoldsTheNewFile) {
  SKIP_WITHOUT_DOS();
  // One write makes the new file whole.
  const std::string sample = sampleFile(32768);
  DosCase run;
  run.name = "EMPTIED";
  run.args = "/F:7";
  run.files = {{"123.SET", sample}};
  run.before = listThenWait("EMPTIED");
  bool emptied = false;
  const DosResult r =
      runUnderDosbox({run}, {}, [&](const std::string& drive, const std::atomic<bool>& done) {
        if (!waitFor(drive + "/R/EMPTIED.LST")) return;
        const std::string fresh = drive + "/EMPTIED/123SET.NEW";
        writeFile(driveD(drive) + "/EMPTIED.GO", "");
        struct stat st;
        while (!done && !(stat(fresh.c_str(), &st) == 0 && st.st_size == 32768)) {
        }
        if (done) return;
        close(open(fresh.c_str(), O_WRONLY | O_TRUNC));
        emptied = true;
      })[0];
  ASSERT_TRUE(emptied);
  EXPECT_EQ(r.status, "1") << r.err;
  EXPECT_NE(unwrapped(r.err).find("TRELVAN: 123.SET: another program changed 123.SET while "
                                  "TRELVAN wrote it; TRELVAN /C shows what it holds now"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("Installed Successfully"), std::string::npos) << r.out;
  expectFits(r);
  EXPECT_TRUE((r.files == Files{{"123.SET", ""}, {"123SET.OLD", sample}})) << r.files.size();
}

TEST(DosStore, TwoSpellingsOf123SetAreRefusedBeforeAnythingIsAsked) {
  SKIP_WITHOUT_DOS();
  const std::string sample = sampleFile();
  const std::string converted = convertedFile(sample, 2);
  const Files both = {{"123.SET", sample}, {"123.set", converted}};
  std::vector<DosCase> runs;
  for (const char* args : {"", "/F:7", "/U", "/C", "/N /F:1"}) {
    DosCase run;
    run.name = "TWO" + std::to_string(runs.size());
    run.files = both;
    run.args = args;
    run.keys = "\r7";
    runs.push_back(run);
  }
  const std::vector<DosResult> results = runUnderDosbox(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].args);
    const DosResult& r = results[i];
    EXPECT_EQ(r.status, "1");
    EXPECT_EQ(unwrapped(r.err),
              "TRELVAN: 123.SET: two files have this name, in other letter cases on the host; "
              "keep one, then run TRELVAN again\r\n");
    // Neither the checklist nor a report.
    EXPECT_EQ(r.out, "");
    expectFits(r);
    EXPECT_TRUE(r.files == both);
  }
}

// The host program and TRELVAN.EXE convert and turn back 123.SET in one
// folder at the same time, a few rounds each, while the test looks at
// 123.SET as often as it can: it is never empty nor torn, and neither
// program claims a result that was not in it when it said so.
TEST(DosStore, BothProgramsAtOnceOnOneFolder) {
  SKIP_WITHOUT_DOS();
  const std::string sample = sampleFile(40000);
  const std::set<std::string> whole = {sample, convertedFile(sample, 2), convertedFile(sample, 7)};
  std::vector<DosCase> runs;
  for (int round = 0; round < 4; ++round) {
    for (const char* args : {"/F:7", "/U"}) {
      DosCase run;
      run.name = "L" + std::to_string(runs.size());
      run.args = args;
      if (runs.empty()) {
        run.files = {{"123.SET", sample}};
        run.before = listThenWait("L0");
      } else {
        run.in = "L0";
      }
      runs.push_back(run);
    }
  }
  int hostRuns = 0, hostDone = 0, samples = 0, empty = 0, torn = 0;
  std::vector<std::string> hostClaims;
  const std::vector<DosResult> results =
      runUnderDosbox(runs, {}, [&](const std::string& drive, const std::atomic<bool>& done) {
        if (!waitFor(drive + "/R/L0.LST")) return;
        const std::string folder = drive + "/L0";
        std::atomic<bool> stop = false;
        std::thread sampler([&] {
          while (!stop) {
            std::string now;
            if (!readIfThere(folder + "/123.SET", now)) continue;
            ++samples;
            if (now.empty()) ++empty;
            if (!now.empty() && whole.count(now) == 0) ++torn;
          }
        });
        writeFile(driveD(drive) + "/L0.GO", "");
        while (!done && hostRuns < 400) {
          const bool undo = hostRuns % 2 == 1;
          const auto r =
              testing_run::trelvan(folder, undo ? std::vector<std::string>{"--undo"}
                                                : std::vector<std::string>{"--format", "2"});
          ++hostRuns;
          if (r.status == 0) {
            ++hostDone;
            EXPECT_TRUE(r.out == " Installed Successfully\r\n" ||
                        r.out.find("turned back") != std::string::npos)
                << r.out;
          } else {
            // Every refusal and failure says why.
            EXPECT_NE(r.err, "") << r.status;
            EXPECT_EQ(r.out.find("Installed Successfully"), std::string::npos);
          }
        }
        stop = true;
        sampler.join();
      });
  std::printf("host runs %d (%d done), samples %d\n", hostRuns, hostDone, samples);
  EXPECT_GT(samples, 0);
  EXPECT_EQ(empty, 0);
  EXPECT_EQ(torn, 0);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].name + " " + runs[i].args);
    const DosResult& r = results[i];
    // Done, refused, or a failure that says why; never a success without
    // its words.
    EXPECT_TRUE(r.status == "0" || r.status == "1" || r.status == "3") << r.status << r.err;
    if (r.status != "0") {
      EXPECT_NE(r.err, "");
      EXPECT_EQ(r.out.find("Installed Successfully"), std::string::npos);
    }
  }
  // Whatever happened, a whole 123.SET is there at the end.
  const DosResult& last = results.back();
  ASSERT_EQ(last.files.count("123.SET"), 1u);
  EXPECT_EQ(whole.count(last.files.at("123.SET")), 1u);
}

}  // namespace
