// SPDX-License-Identifier: MIT
// TRELVAN.EXE on a real DOS kernel, FreeDOS 2040 and 2042 in QEMU, against
// the host program: the switches, the dialogue with keys from a file (03h
// among them), keys typed at the keyboard, attributes.
#include "freedos.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "run.h"
#include "samples/images.h"

namespace {

using samples::sampleFile;
using testing_freedos::DosCase;
using testing_freedos::DosResult;
using testing_freedos::Kernel;

DosCase onB(const std::string& name, const std::string& file, const std::string& keys,
            const std::string& args = "") {
  DosCase c;
  c.name = name;
  c.files = {{"123.SET", file}};
  c.keys = keys;
  c.args = args;
  return c;
}

#define SKIP_WITHOUT_FREEDOS()                                              \
  do {                                                                      \
    if (const std::string why = testing_dosbox::whyNoDos(); !why.empty()) { \
      GTEST_SKIP() << why;                                                  \
    }                                                                       \
    if (const std::string why = testing_freedos::whyNot(); !why.empty()) {  \
      GTEST_SKIP() << why;                                                  \
    }                                                                       \
  } while (0)

TEST(FreeDos, AsTheHostProgramDoesOnBothKernels) {
  SKIP_WITHOUT_FREEDOS();
  const std::string sample = sampleFile();
  const std::string converted = samples::convertedFile(sample, 4);
  struct Case {
    DosCase dos;
    std::vector<std::string> host;  // the host's options; the same keys
  };
  const std::vector<Case> cases = {
      {onB("D1", sample, "\r2"), {}},
      // From a file 03h is an ordinary key: it goes on at the checklist and
      // is refused at the menu.
      {onB("D2", sample,
           "\r\x03"
           "2"),
       {}},
      {onB("D3", sample,
           "\x03\x03"
           "3"),
       {}},
      {onB("D4", sample,
           "x709\r\x1b"
           "5"),
       {}},
      {onB("D5", sample, "\r"), {}},
      {onB("S1", sample, "", "/C"), {"--check"}},
      {onB("S2", sample, "", "/N/F:2"), {"--dry-run", "--format", "2"}},
      {onB("S3", sample, "", "/F:7"), {"--format", "7"}},
      {onB("S4", sample, "", "/M:5A /R:30"), {"--mode", "5A", "--rows", "30"}},
      {onB("S5", converted, "", "/U"), {"--undo"}},
      {onB("S6", converted, "", "/F:1"), {"--format", "1"}},
      {onB("S7", sampleFile(70001), "", "/F:8"), {"--format", "8"}},
  };
  std::vector<DosCase> runs;
  for (const Case& c : cases) runs.push_back(c.dos);
  for (const Kernel kernel : {Kernel::k2040, Kernel::k2042}) {
    SCOPED_TRACE(testing_freedos::nameOf(kernel));
    const std::vector<DosResult> results = testing_freedos::runUnderFreeDos(runs, kernel);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].dos.name + " " + cases[i].dos.args);
      testing_run::TempDir host;
      testing_run::writeFile(host / "123.SET", cases[i].dos.files.at("123.SET"));
      const auto expected = testing_run::trelvan(host.path(), cases[i].host, cases[i].dos.keys);
      const DosResult& dos = results[i];
      EXPECT_EQ(dos.status, std::to_string(expected.status)) << dos.err;
      if (cases[i].host.empty()) {
        EXPECT_EQ(dos.out, expected.out);  // the dialogue's bytes, echoed keys and all
      } else {
        EXPECT_EQ(testing_run::unixLines(dos.out), testing_run::unixLines(expected.out));
      }
      EXPECT_EQ(dos.err.empty(), expected.err.empty()) << dos.err << "\n" << expected.err;
      ASSERT_EQ(dos.files.count("123.SET"), 1u);
      EXPECT_TRUE(dos.files.at("123.SET") == testing_run::readFile(host / "123.SET"));
      EXPECT_EQ(dos.files.size(), 1u) << "a stopped run's files left";
    }
  }
}

// Keys typed into the BIOS's buffer: a key without a character is one key,
// Ctrl-C at either prompt stops TRELVAN with ERRORLEVEL 1; read-only,
// hidden and system files.
TEST(FreeDos, TheKeyboardAndTheFilesAttributes) {
  SKIP_WITHOUT_FREEDOS();
  const std::string sample = sampleFile();
  std::vector<DosCase> runs;
  auto typed = [&](const std::string& name, const std::string& keys) {
    DosCase c = onB(name, sample, "");
    c.typed = keys;
    runs.push_back(c);
  };
  typed("K1", "1C0D,0433");            // Enter, 3
  typed("K2", "3200,3B00,3200,0432");  // Alt+M, F1, Alt+M, 2: two refused at the menu
  // Ctrl-C at the menu. (Typed before TRELVAN starts, one for the
  // checklist would meet DOS's own check for Ctrl-C before the prompt,
  // which TRELVAN lets pass there.)
  typed("K3", "1C0D,2E03");
  typed("K4", "1C0D,3B00,2E03");  // after a refused F1
  DosCase readOnly = onB("A1", sample, "\r2");
  readOnly.readOnly = true;
  runs.push_back(readOnly);
  DosCase hidden = onB("A2", sample, "", "/F:7");
  hidden.attributes = "+h +s +a";
  runs.push_back(hidden);
  for (const Kernel kernel : {Kernel::k2040, Kernel::k2042}) {
    SCOPED_TRACE(testing_freedos::nameOf(kernel));
    const std::vector<DosResult> r = testing_freedos::runUnderFreeDos(runs, kernel);
    EXPECT_EQ(r[0].status, "0");
    EXPECT_TRUE(r[0].files.at("123.SET") == samples::convertedFile(sample, 3));
    EXPECT_EQ(r[1].status, "0");
    EXPECT_TRUE(r[1].files.at("123.SET") == samples::convertedFile(sample, 2));
    for (const std::size_t i : {2u, 3u}) {
      EXPECT_EQ(r[i].status, "1") << r[i].err;
      EXPECT_NE(r[i].err.find("stopped by Ctrl-C; 123.SET was not opened"), std::string::npos)
          << r[i].err;
      EXPECT_TRUE(r[i].files.at("123.SET") == sample);
    }
    EXPECT_EQ(r[4].status, "1");
    EXPECT_NE(r[4].err.find("read-only"), std::string::npos) << r[4].err;
    EXPECT_TRUE(r[4].files.at("123.SET") == sample);
    EXPECT_EQ(r[5].status, "0") << r[5].err;
    EXPECT_EQ(r[5].attributes, "ASH");
    EXPECT_TRUE(r[5].files.at("123.SET") == samples::convertedFile(sample, 7));
  }
}

// What another run left, a directory in the way, a root directory without
// a free entry and a disk without room: each is refused before anything is
// asked, in words that say what to do, and nothing is touched.
TEST(FreeDos, LeftoversAndFullDirectoriesAndDisks) {
  SKIP_WITHOUT_FREEDOS();
  const std::string sample = sampleFile();
  const std::string converted = samples::convertedFile(sample, 2);
  struct Case {
    DosCase dos;
    std::string status;
    std::string err;  // a part of standard error, unwrapped
  };
  const auto with = [&](const std::string& name, std::map<std::string, std::string> files) {
    DosCase c = onB(name, sample, "\r2");
    c.files.insert(files.begin(), files.end());
    return c;
  };
  DosCase root = onB("R1", sample, "\r2");
  root.inRoot = true;
  root.fullRoot = true;
  DosCase full = onB("F1", sample, "\r2");
  full.fillFloppy = "16384";
  // Each run is one boot: the full root and the full disk have theirs.
  const std::vector<std::vector<Case>> boots = {
      {{with("L1", {{"123SET.NEW", "part"}}), "1",
        "TRELVAN: 123.SET: a conversion is running or was stopped; if none is running: "
        "123SET.NEW is not a 123.SET, move it out of the folder"},
       {with("L2", {{"123SET.OLD", sample}}), "1",
        "if none is running: 123SET.OLD holds the 80-column drivers, move it out of the "
        "folder"},
       {with("L3", {{"123SET.NEW/", ""}}), "1",
        "TRELVAN: 123.SET: a conversion is running or was stopped; if none is running: "
        "123SET.NEW is a directory, move it out of the folder"}},
      {{root, "1",
        "TRELVAN: 123.SET: the root directory is full: it holds 240 entries of 240, and the new "
        "file, 123SET.NEW, needs one more"}},
      {{full, "1", "TRELVAN: 123.SET: not enough room on the disk for the new file"}},
  };
  for (const Kernel kernel : {Kernel::k2040, Kernel::k2042}) {
    SCOPED_TRACE(testing_freedos::nameOf(kernel));
    for (const std::vector<Case>& cases : boots) {
      std::vector<DosCase> runs;
      for (const Case& c : cases) runs.push_back(c.dos);
      const std::vector<DosResult> results = testing_freedos::runUnderFreeDos(runs, kernel);
      for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].dos.name);
        const DosResult& r = results[i];
        EXPECT_EQ(r.status, cases[i].status) << r.err;
        EXPECT_NE(testing_run::unwrapped(r.err).find(cases[i].err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");  // refused before the checklist
        EXPECT_TRUE(r.files == cases[i].dos.files);
      }
    }
  }
}

// A person at the PC's keyboard, keys typed through QEMU's monitor: Ctrl-C
// and Ctrl-Break at either prompt stop TRELVAN with ERRORLEVEL 1 through
// DOS's break handling; Alt+M and F1 are one key each.
TEST(FreeDos, APersonsKeys) {
  SKIP_WITHOUT_FREEDOS();
  const std::string sample = sampleFile();
  struct Case {
    std::vector<std::string> keys;
    int format;  // what 123.SET becomes; 0: as it was, and the status is 1
  };
  const std::vector<Case> cases = {
      {{"ctrl-c"}, 0},
      {{"ret", "ctrl-c"}, 0},
      {{"ctrl-pause"}, 0},
      {{"ret", "ctrl-pause"}, 0},
      {{"alt-m", "f1", "alt-m", "2"}, 2},
  };
  std::vector<testing_freedos::KeyedCase> runs;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    runs.push_back({"P" + std::to_string(i), {{"123.SET", sample}}, cases[i].keys});
  }
  for (const Kernel kernel : {Kernel::k2040, Kernel::k2042}) {
    SCOPED_TRACE(testing_freedos::nameOf(kernel));
    const std::vector<DosResult> r = testing_freedos::runWithKeys(runs, kernel);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(runs[i].name + " " + runs[i].keys.back());
      const bool stopped = cases[i].format == 0;
      EXPECT_EQ(r[i].status, stopped ? "1" : "0") << r[i].err;
      if (stopped) {
        EXPECT_NE(r[i].err.find("stopped by Ctrl-C; 123.SET was not opened"), std::string::npos)
            << r[i].err;
      }
      EXPECT_TRUE(r[i].files.at("123.SET") ==
                  (stopped ? sample : samples::convertedFile(sample, cases[i].format)));
    }
  }
}

}  // namespace
