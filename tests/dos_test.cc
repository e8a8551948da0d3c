// SPDX-License-Identifier: MIT
// TRELVAN.EXE on DOS itself, run under DOSBox: its dialogue, its statuses,
// what it does to 123.SET (the same bytes as the host program for the same
// file and keys), and how it refuses what cannot succeed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "core/dialogue.h"
#include "core/display.h"
#include "core/report.h"
#include "dosbox.h"
#include "engine/patch.h"
#include "run.h"
#include "samples/images.h"
#include "text/string_sink.h"

namespace {

using samples::sampleFile;
using testing_dosbox::DosCase;
using testing_dosbox::DosResult;
using testing_dosbox::runUnderDosbox;
using testing_run::readFile;
using testing_run::TempDir;
using testing_run::unwrapped;
using testing_run::writeFile;

std::string text(const char* t, std::size_t length) {
  return std::string(t, length);
}
const std::string kChecklist = text(core::kChecklistText, core::shownLength(core::kChecklistText));
const std::string kMenu = text(core::kMenuText, core::shownLength(core::kMenuText));
const std::string kSuccess = text(core::kSuccessText, core::shownLength(core::kSuccessText));

using Files = std::map<std::string, std::string>;

// DOS's CR LF as LF.
std::string lf(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

DosCase onC(Files files, std::string keys, std::string args = "") {
  DosCase c;
  c.files = std::move(files);
  c.keys = std::move(keys);
  c.args = std::move(args);
  return c;
}

// Keys from the NUL device, which never has one.
DosCase fromNul(Files files) {
  DosCase c = onC(std::move(files), "");
  c.device = "NUL";
  return c;
}

// In a folder of the FAT image; `leave` bytes free there when not empty.
DosCase onFloppy(Files files, std::string keys, bool readOnly, std::string leave = "") {
  DosCase c = onC(std::move(files), std::move(keys));
  c.onFloppy = true;
  c.readOnly = readOnly;
  c.fillFloppy = std::move(leave);
  return c;
}

std::string caseName(std::size_t i) {
  return "C" + std::to_string(i);
}

// An image of driver-like filler with places, their replacements and near
// misses dropped at random, as LOTUS INSTALL might have left it or an
// earlier conversion changed it.
std::string randomFile(std::mt19937& random) {
  std::string file = sampleFile(32768 + random() % 2 * (random() % 40000));
  const std::size_t drops = random() % 12;
  for (std::size_t n = 0; n < drops; ++n) {
    const int slot = static_cast<int>(random() % engine::kSlotCount);
    const int format = static_cast<int>(random() % engine::kFormatCount) + 1;
    const auto bytes =
        random() % 3 == 0 ? engine::replacementFor(format, slot) : engine::patternOf(slot);
    const std::size_t at = random() % (32768 - bytes.size());
    file.replace(at, bytes.size(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (random() % 4 == 0) file[at + random() % bytes.size()] ^= 0x01;
  }
  // Places the drivers must hold, removed now and then.
  if (random() % 3 == 0) {
    const std::size_t at = samples::placeOf(static_cast<int>(random() % 10) + 1);
    file.replace(at, 16, 16, 'q');
  }
  return file;
}

std::string randomKeys(std::mt19937& random) {
  std::string keys(1, static_cast<char>(random() % 256));
  for (std::size_t n = random() % 4; n > 0; --n) keys += "0789x\r\x1b\xb1"[random() % 8];
  if (random() % 8 != 0) keys += static_cast<char>('1' + random() % 6);
  return keys;
}

// A dialogue on the sample that ended converted to `format`, or with 0 as
// stopped by Ctrl-C, after showing the menu `menus` times.
void expectDialogueEnded(const DosResult& r, int format, int menus) {
  const std::string expected =
      format == 0 ? sampleFile() : samples::convertedFile(sampleFile(), format);
  EXPECT_EQ(r.status, format == 0 ? "1" : "0") << r.err;
  EXPECT_TRUE((r.files == Files{{"123.SET", expected}}));
  std::size_t shown = 0;
  for (std::size_t at = 0; (at = r.out.find(kMenu, at)) != std::string::npos; at += kMenu.size()) {
    ++shown;
  }
  EXPECT_EQ(shown, static_cast<std::size_t>(menus)) << r.out;
  if (format == 0) {
    EXPECT_NE(r.err.find("TRELVAN: stopped by Ctrl-C; 123.SET was not opened"), std::string::npos)
        << r.err;
  }
}

// Without the DOS build or the tests' helpers, the DOS tests skip and say
// what to build, rather than fail on a missing file.
TEST(Dos, SaysWhatIsMissingToTestIt) {
  const char* const given = std::getenv("TRELVAN_DOS_BUILD");
  const std::string before = given != nullptr ? given : "";
  struct Case {
    std::vector<std::string> files;
    std::string why;  // a part of what the test says, or "" when it can run
  };
  const Case cases[] = {
      {{}, "holds no TRELVAN.EXE"},
      {{"TRELVAN.EXE"}, "CAPTURE.EXE, the tests' helper, is not built"},
      {{"CAPTURE.EXE"}, "holds no TRELVAN.EXE"},
      {{"TRELVAN.EXE", "CAPTURE.EXE"}, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const std::string& name : c.files) writeFile(dir / name, "MZ");
    setenv("TRELVAN_DOS_BUILD", dir.path().c_str(), 1);
    const std::string why = testing_dosbox::whyNoDos();
    SCOPED_TRACE(why);
    EXPECT_EQ(why.empty(), c.why.empty());
    EXPECT_NE(why.find(c.why), std::string::npos);
  }
  unsetenv("TRELVAN_DOS_BUILD");
  EXPECT_NE(testing_dosbox::whyNoDos().find("TRELVAN_DOS_BUILD"), std::string::npos);
  if (given != nullptr) setenv("TRELVAN_DOS_BUILD", before.c_str(), 1);
}

TEST(Dos, DialogueAndConversionMatchTheHostProgram) {
  SKIP_WITHOUT_DOS();
  std::mt19937 random(20261223);
  std::vector<DosCase> cases;
  for (char format = '1'; format <= '6'; ++format) {
    cases.push_back(onC({{"123.SET", sampleFile()}}, std::string("\r") + format));
  }
  const std::string nul(1, '\0');
  cases.push_back(onC({{"123.SET", sampleFile()}}, "x709\r\x1b" + nul + "3"));
  // From a file, 03h is a key like any other: it goes on, then is refused.
  cases.push_back(onC({{"123.SET", sampleFile()}},
                      "\x03\x03"
                      "3"));
  cases.push_back(onC({{"123.SET", sampleFile(1000)}}, "\r2"));   // grows to 32 KB
  cases.push_back(onC({{"123.SET", sampleFile(70001)}}, "\r5"));  // keeps its tail
  cases.push_back(onC({{"123.SET", ""}}, "\r1"));                 // empty: nothing
  cases.push_back(onC({{"123.SET", samples::convertedFile(sampleFile(), 2)}}, "\r3"));
  for (int n = 0; n < 25; ++n) {
    cases.push_back(onC({{"123.SET", randomFile(random)}}, randomKeys(random)));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) cases[i].name = caseName(i);
  const std::vector<DosResult> results = runUnderDosbox(cases);

  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    TempDir host;
    writeFile(host / "123.SET", cases[i].files.at("123.SET"));
    const auto expected = testing_run::trelvan(host.path(), {}, cases[i].keys);
    const DosResult& dos = results[i];
    EXPECT_EQ(dos.status, std::to_string(expected.status)) << dos.err;
    EXPECT_EQ(dos.err.empty(), expected.err.empty()) << dos.err << "\n" << expected.err;
    // The transcript, echoed keys and all, is the host's byte for byte.
    EXPECT_EQ(dos.out, expected.out);
    ASSERT_EQ(dos.files.size(), 1u) << "the folder holds only 123.SET";
    EXPECT_TRUE(dos.files.at("123.SET") == readFile(host / "123.SET"));
  }
}

// Keys typed into the BIOS keyboard buffer reach TRELVAN through DOS's
// console, as a person's do: a key without a character is one key, and
// Ctrl-C, which DOSBox hands over as 03h, and Ctrl-Break stop it.
TEST(Dos, KeysFromTheKeyboard) {
  SKIP_WITHOUT_DOS();
  struct Case {
    const char* typed;  // scan code and character of each key
    int format;         // what 123.SET is converted to; 0: left as it was
    int menus;          // how often the menu is shown
    bool biosBreak = false;
  };
  const Case cases[] = {
      {"1C0D,0433", 3, 1},
      // Alt+N gives 00h and its scan code 31h: refused as one key.
      {"1C0D,3100,0432", 2, 2},
      // F1 at the checklist goes on; Alt+M and grey Up at the menu are refused.
      {"3B00,3200,48E0,0335", 5, 3},
      // Ctrl-C at the checklist and at the menu.
      {"2E03", 0, 0},
      {"1C0D,2E03", 0, 1},
      // With a BIOS that leaves a Ctrl-Break as the key 0000h and its break
      // flag, where DOS is not told: other keys without a character are
      // still one key each, and a Ctrl-Break at the menu stops the
      // dialogue, no second byte read for it, which would eat the "2".
      // (Last: the "2" stays in the BIOS's buffer. DOSBox drops a 0000h
      // that is the first key of a program.)
      {"1C0D,3B00,0433", 3, 2, true},
      {"1C0D,0000,0432", 0, 1, true},
  };
  std::vector<DosCase> runs;
  for (const Case& c : cases) {
    runs.push_back(onC({{"123.SET", sampleFile()}}, ""));
    runs.back().typed = c.typed;
    runs.back().biosBreak = c.biosBreak;
    runs.back().name = caseName(runs.size());
  }
  const std::vector<DosResult> results = runUnderDosbox(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].typed);
    const DosResult& r = results[i];
    expectDialogueEnded(r, cases[i].format, cases[i].menus);
  }
}

// The same files give the same report lines, statuses and bytes as the
// host program, switch for option: /C as --check, /N as --dry-run, /U as
// --undo, /F:n as --format n.
TEST(Dos, SwitchesMatchTheHostOptions) {
  SKIP_WITHOUT_DOS();
  std::mt19937 random(1224);
  std::vector<std::string> files = {sampleFile(), sampleFile(1000), sampleFile(70001), "",
                                    samples::convertedFile(sampleFile(), 5)};
  // Partial sets, converted or not.
  std::string partial = sampleFile();
  partial.replace(samples::placeOf(2), 16, 16, 'q');
  files.push_back(partial);
  files.push_back(samples::convertedFile(partial, 1));
  files.push_back(samples::convertedFile(sampleFile(), 8));
  // Format 1, then format 5's second mode switch: mixed.
  std::string mixed = samples::convertedFile(sampleFile(), 1);
  const auto five = engine::replacementFor(5, 4);
  mixed.replace(samples::placeOf(5), five.size(), std::string(five.begin(), five.end()));
  files.push_back(mixed);
  for (int n = 0; n < 6; ++n) files.push_back(randomFile(random));
  struct Run {
    std::string dos;
    std::vector<std::string> host;
  };
  std::vector<Run> runs = {{"/C", {"--check"}}, {"/U", {"--undo"}}, {"/n /u", {"-n", "--undo"}}};
  for (int f = 1; f <= engine::kFormatCount; ++f) {
    const std::string n = std::to_string(f);
    runs.push_back({"/F:" + n, {"--format", n}});
    runs.push_back({"/N/F:" + n, {"--dry-run", "--format", n}});
  }
  runs.push_back({"/M:5A /R:30", {"--mode", "5A", "--rows", "30"}});
  runs.push_back({"/n /m:14 /r:124", {"-n", "--mode=14", "--rows=124"}});
  std::vector<DosCase> cases;
  std::vector<std::pair<std::size_t, std::size_t>> what;  // file, run
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t k = 0; k < runs.size(); ++k) {
      // Each file once with every switch would be slow; a fixed spread
      // covers every switch on every kind of file.
      if ((i + k) % 3 != 0 && i > 0) continue;
      cases.push_back(onC({{"123.SET", files[i]}}, "", runs[k].dos));
      cases.back().name = caseName(cases.size());
      what.emplace_back(i, k);
    }
  }
  const std::vector<DosResult> results = runUnderDosbox(cases);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::to_string(what[i].first) + " " + cases[i].args);
    TempDir host;
    writeFile(host / "123.SET", files[what[i].first]);
    const auto expected = testing_run::trelvan(host.path(), runs[what[i].second].host);
    const DosResult& dos = results[i];
    EXPECT_EQ(dos.status, std::to_string(expected.status)) << dos.err << expected.err;
    EXPECT_EQ(lf(dos.out), lf(expected.out));
    EXPECT_EQ(dos.err.empty(), expected.err.empty()) << dos.err << "\n" << expected.err;
    ASSERT_EQ(dos.files.size(), 1u) << "the folder holds only 123.SET";
    EXPECT_TRUE(dos.files.at("123.SET") == readFile(host / "123.SET"));
  }
}

// A run of TRELVAN.EXE and what it comes to.
struct Outcome {
  DosCase run;
  std::string status;
  std::string err;  // a part of standard error
  Files after;      // the folder's files after the run
};

// Runs the cases in one DOSBox session and checks each.
void expectOutcomes(const std::vector<Outcome>& cases) {
  std::vector<DosCase> runs;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    runs.push_back(cases[i].run);
    runs.back().name = caseName(i);
  }
  const std::vector<DosResult> results = runUnderDosbox(runs);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(runs[i].name + " " + runs[i].args);
    const DosResult& r = results[i];
    EXPECT_EQ(r.status, cases[i].status);
    if (cases[i].err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(unwrapped(r.err).find(cases[i].err), std::string::npos) << r.err;
    }
    EXPECT_TRUE(r.files == cases[i].after);
    // What cannot succeed is refused before anything is asked.
    if (r.status == "1" && r.err.find("the input ended") == std::string::npos) {
      EXPECT_EQ(r.out, "");
    }
    // The help, with whatever else the command line holds.
    if (runs[i].args.starts_with("/?") && r.status == "0") {
      EXPECT_NE(r.out.find("ERRORLEVEL"), std::string::npos) << r.out;
      // The formats beyond the menu's, from the core's table.
      const std::string beyond = text::rendered([&](core::Sink& out) { core::beyondMenu(out); });
      EXPECT_NE(r.out.find(beyond + "\r\n"), std::string::npos) << r.out;
      // It fits the screen whole.
      EXPECT_LE(std::count(r.out.begin(), r.out.end(), '\n'), 24) << r.out;
    }
    // A line fits the screen: wrapped at spaces, never past column 79.
    for (const std::string& shown : {r.err, r.out}) {
      // The dialogue's own texts end their lines LF CR.
      for (std::size_t at = 0, end; at < shown.size(); at = end + 1) {
        end = shown.find_first_of("\r\n", at);
        if (end == std::string::npos) end = shown.size();
        EXPECT_LE(end - at, 79u) << shown.substr(at, end - at);
      }
    }
  }
}

TEST(Dos, RefusesABadCommandLine) {
  SKIP_WITHOUT_DOS();
  const std::string sample = sampleFile();
  expectOutcomes({
      // A command tail that claims more than it holds is read to its CR.
      {[&] {
         DosCase c = onC({{"123.SET", sample}}, "", "/x");
         c.lyingTail = true;
         return c;
       }(),
       "2",
       "TRELVAN: unknown switch '/x'; TRELVAN /? shows how to run it",
       {{"123.SET", sample}}},
      {onC({{"123.SET", sample}}, "\r2", "/x"),
       "2",
       "TRELVAN: unknown switch '/x'; TRELVAN /? shows how to run it",
       {{"123.SET", sample}}},
      {onC({}, "", "/? more"), "2", "unknown switch 'more'", {}},
      {onC({{"123.SET", sample}}, "", "/c/U"),
       "2",
       "TRELVAN: /C and /U do not go together; TRELVAN /? shows how to run it",
       {{"123.SET", sample}}},
      {onC({{"123.SET", sample}}, "", "/F:9"),
       "2",
       "TRELVAN: invalid format '/F:9': choose /F:1 to /F:8; TRELVAN /? shows how to run it",
       {{"123.SET", sample}}},
      {onC({{"123.SET", sample}}, "", "/M:13 /R:30"),
       "2",
       "TRELVAN: invalid mode '/M:13': choose a hexadecimal mode from /M:14 to /M:7F; TRELVAN /? "
       "shows how to run it",
       {{"123.SET", sample}}},
      {onC({{"123.SET", sample}}, "", "/m:5a"), "2", "TRELVAN: /M needs /R", {{"123.SET", sample}}},
      // The help opens nothing, and goes with any other switch.
      {onC({}, "", "/?"), "0", "", {}},
      {onC({{"123.SET", sample}}, "", "/? /c/U"), "0", "", {{"123.SET", sample}}},
      {onC({{"123.SET", sample}}, "", "/?/m:5a"), "0", "", {{"123.SET", sample}}},
  });
}

// Every file another run left is named, and what it holds.
TEST(Dos, RefusesBesideAnotherRunsFiles) {
  SKIP_WITHOUT_DOS();
  const std::string sample = sampleFile();
  const std::string converted = samples::convertedFile(sample, 4);
  expectOutcomes({
      {onC({{"123.SET", sample}, {"123SET.NEW", "part"}}, "\r2"),
       "1",
       "TRELVAN: 123.SET: a conversion is running or was stopped; if none is running: "
       "123SET.NEW is not a 123.SET, move it out of the folder; then run TRELVAN again",
       {{"123.SET", sample}, {"123SET.NEW", "part"}}},
      // Not a file of a run: it is named for what it is.
      {onC({{"123.SET", sample}, {"123SET.NEW/", ""}}, "\r2"),
       "1",
       "TRELVAN: 123.SET: a conversion is running or was stopped; if none is running: "
       "123SET.NEW is a directory, move it out of the folder; then run TRELVAN again",
       {{"123.SET", sample}, {"123SET.NEW/", ""}}},
      // Stopped after the new file took 123.SET's place.
      {onC({{"123.SET", converted}, {"123SET.OLD", sample}}, "\r2"),
       "1",
       "TRELVAN: 123.SET: a conversion is running or was stopped; if none is running: "
       "123SET.OLD holds the 80-column drivers, move it out of the folder; then run TRELVAN "
       "again",
       {{"123.SET", converted}, {"123SET.OLD", sample}}},
      // Stopped between the two renames.
      {onC({{"123SET.OLD", sample}, {"123SET.NEW", converted}}, "\r2"),
       "1",
       "TRELVAN: 123.SET: missing; 123SET.OLD holds the 80-column drivers, rename it to "
       "123.SET or move it out of the folder; 123SET.NEW is converted to format 4, rename it "
       "to 123.SET or move it out of the folder; then run TRELVAN again",
       {{"123SET.OLD", sample}, {"123SET.NEW", converted}}},
      {onC({{"123SET.OLD", sample}}, "\r2"),
       "1",
       "TRELVAN: 123.SET: missing; 123SET.OLD holds the 80-column drivers, rename it to "
       "123.SET or move it out of the folder; then run TRELVAN again",
       {{"123SET.OLD", sample}}},
      {onC({{"123.SET", sample}, {"123SET.NEW", "part"}, {"123SET.OLD", sample}}, "\r2"),
       "1",
       "TRELVAN: 123.SET: a conversion is running or was stopped; if none is running: "
       "123SET.OLD holds the 80-column drivers, move it out of the folder; 123SET.NEW is not "
       "a 123.SET, move it out of the folder; then run TRELVAN again",
       {{"123.SET", sample}, {"123SET.NEW", "part"}, {"123SET.OLD", sample}}},
      {onC({{"123SET.NEW", "part"}}, "\r2"),
       "1",
       "TRELVAN: 123.SET: missing; 123SET.NEW is not a 123.SET, move it out of the folder; "
       "install 123.SET again with LOTUS INSTALL, then run TRELVAN again",
       {{"123SET.NEW", "part"}}},
  });
}

// No 123.SET, no format chosen, or a file with converted places.
TEST(Dos, RefusesWhatCannotSucceed) {
  SKIP_WITHOUT_DOS();
  const std::string sample = sampleFile();
  const std::string converted = samples::convertedFile(sample, 4);
  expectOutcomes({
      {onC({}, "\r2"), "1", "TRELVAN: 123.SET: no such file in the current directory", {}},
      {onC({{"123.SET", sample}}, ""),
       "1",
       "TRELVAN: no format was chosen: the input ended; 123.SET was not opened",
       {{"123.SET", sample}}},
      {onC({{"123.SET", sample}}, "\r789"), "1", "the input ended", {{"123.SET", sample}}},
      {fromNul({{"123.SET", sample}}), "1", "the input ended", {{"123.SET", sample}}},
      // A converted file is not converted again, for any target.
      {onC({{"123.SET", converted}}, "", "/M:5A /R:30"),
       "3",
       "TRELVAN: 123.SET: converted to format 4 already; TRELVAN /U turns it back",
       {{"123.SET", converted}}},
      // A converted file: the format is named, and the way back.
      {onC({{"123.SET", converted}}, "\r2"),
       "3",
       "TRELVAN: 123.SET: converted to format 4 already; TRELVAN /U turns it back",
       {{"123.SET", converted}}},
  });
}

// On a FAT disk a read-only 123.SET is refused a change, never a read.
TEST(Dos, ReadOnlyOnAFatDisk) {
  SKIP_WITHOUT_DOS();
  const std::string sample = sampleFile();
  const std::string converted = samples::convertedFile(sample, 4);
  expectOutcomes({
      {onFloppy({{"123.SET", sample}}, "\r2", true),
       "1",
       "TRELVAN: 123.SET: read-only, so it cannot be converted; ATTRIB -R 123.SET allows the "
       "change (in DOSBox, which has no ATTRIB, make the file writable on the host)",
       {{"123.SET", sample}}},
      {[&] {
         DosCase c = onFloppy({{"123.SET", converted}}, "", true);
         c.args = "/U";
         return c;
       }(),
       "1",
       "TRELVAN: 123.SET: read-only, so it cannot be turned back; ATTRIB -R 123.SET",
       {{"123.SET", converted}}},
      {onFloppy({{"123.SET", sampleFile(40000)}}, "\r2", false),
       "0",
       "",
       {{"123.SET", samples::convertedFile(sampleFile(40000), 2)}}},
      // What a preview and a report only read may be read-only.
      {[&] {
         DosCase c = onFloppy({{"123.SET", sample}}, "", true);
         c.args = "/N /F:1";
         return c;
       }(),
       "0",
       "",
       {{"123.SET", sample}}},
  });
}

// On a FAT disk, where DOS's attributes and free space are real.
TEST(Dos, KeepsAttributesAndRefusesADiskWithoutRoom) {
  SKIP_WITHOUT_DOS();
  const std::string sample = sampleFile();
  DosCase kept = onFloppy({{"123.SET", sample}}, "\r2", false);
  kept.name = "KEPT";
  kept.attributes = "+h +s +a";
  DosCase plain = onFloppy({{"123.SET", sample}}, "", false);
  plain.name = "PLAIN";
  plain.attributes = "-a";
  plain.args = "/F:3";
  const std::vector<DosResult> r = runUnderDosbox({kept, plain});
  EXPECT_EQ(r[0].status, "0") << r[0].err;
  EXPECT_EQ(r[0].attributes, "ASH");
  EXPECT_TRUE((r[0].files == Files{{"123.SET", samples::convertedFile(sample, 2)}}));
  EXPECT_EQ(r[1].status, "0") << r[1].err;
  EXPECT_EQ(r[1].attributes, "");

  DosCase full = onFloppy({{"123.SET", sample}}, "\r2", false, "16384");
  full.name = "FULL";
  const DosResult f = runUnderDosbox({full})[0];
  EXPECT_EQ(f.status, "1");
  EXPECT_NE(unwrapped(f.err).find("TRELVAN: 123.SET: not enough room on the disk for the new "
                                  "file: it needs 32768 bytes and "),
            std::string::npos)
      << f.err;
  // Refused before anything was asked.
  EXPECT_EQ(f.out, "");
  EXPECT_TRUE((f.files == Files{{"123.SET", sample}}));

  // A root directory without a free entry: DOSBox's drive parameter block
  // does not tell its size, but the boot sector does, and the run is
  // refused before the checklist, never with DOS's "file not found".
  DosCase rootFull = onFloppy({{"123.SET", sample}}, "\r2", false);
  rootFull.name = "ROOT";
  rootFull.inRoot = true;
  rootFull.fullRoot = true;
  const DosResult r2 = runUnderDosbox({rootFull})[0];
  EXPECT_EQ(r2.status, "1");
  EXPECT_NE(unwrapped(r2.err).find("TRELVAN: 123.SET: the root directory is full: it holds 224 "
                                   "entries of 224, and the new file, 123SET.NEW, needs one more"),
            std::string::npos)
      << r2.err;
  EXPECT_EQ(r2.out, "");
  EXPECT_EQ(r2.err.find("file not found"), std::string::npos) << r2.err;
  EXPECT_TRUE((r2.files == Files{{"123.SET", sample}}));
}

}  // namespace

namespace {

// A person at DOSBox's keyboard: real key events, typed by xdotool into
// DOSBox's window on a virtual display.
TEST(DosKeyboard, APersonsKeys) {
  SKIP_WITHOUT_DOS();
  if (!testing_dosbox::canType()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import";
  struct Case {
    std::vector<std::string> keys;
    int format;  // what 123.SET becomes; 0: as it was, and the status is 1
    int menus;   // how often the menu is shown
  };
  const std::vector<Case> cases = {
      {{"ctrl+c"}, 0, 0},
      {{"Return", "ctrl+c"}, 0, 1},
      // Alt+M and F1, each one key: at the checklist it goes on, at the menu
      // it is refused.
      {{"alt+m", "alt+m", "F1", "3"}, 3, 3},
      {{"F1", "F1", "alt+m", "6"}, 6, 3},
      {{"Return", "2"}, 2, 1},
  };
  std::vector<testing_dosbox::TypedCase> runs;
  for (const Case& c : cases) {
    runs.push_back({caseName(runs.size()), {{"123.SET", sampleFile()}}, c.keys, ""});
  }
  // A message after the echoed key: the key's line is ended first.
  runs.push_back({"EMPTY", {{"123.SET", ""}}, {"Return", "1"}, ""});
  // As a person sees it, on the screen.
  runs.push_back({"SCREEN", {{"123.SET", sampleFile()}}, {"Return", "alt+m", "4"}, "", true});
  const auto results = testing_dosbox::runWithKeyboard(runs);
  EXPECT_EQ(results.back().result.status, "0");
  EXPECT_TRUE(results.back().result.files.at("123.SET") == samples::convertedFile(sampleFile(), 4));
  if (const char* dir = std::getenv("TRELVAN_SCREENSHOTS"); dir != nullptr) {
    writeFile(std::string(dir) + "/dos-screen.png", results.back().shot);
  }
  const DosResult& empty = results[cases.size()].result;
  EXPECT_EQ(empty.status, "3");
  EXPECT_EQ(empty.out, kChecklist + "\r" + kMenu + "1\r\n");
  EXPECT_EQ(empty.err.rfind("TRELVAN: 123.SET: empty: it holds no drivers", 0), 0u) << empty.err;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(runs[i].name);
    const DosResult& r = results[i].result;
    expectDialogueEnded(r, cases[i].format, cases[i].menus);
    // What the window showed before the last key, for a person to look at.
    EXPECT_EQ(results[i].shot.rfind("\x89PNG", 0), 0u);
    if (const char* dir = std::getenv("TRELVAN_SCREENSHOTS"); dir != nullptr) {
      writeFile(std::string(dir) + "/dos-" + runs[i].name + ".png", results[i].shot);
    }
  }
}

// Width of a PNG image, from its header.
unsigned pngWidth(const std::string& png) {
  if (png.size() < 24 || png.rfind("\x89PNG", 0) != 0) return 0;
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(png[i]));
  };
  return byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19);
}

// DOSBox as installed shows formats 7 and 8: the mode that the converted
// bytes name, set and filled as LOTUS 123 would, is 132 columns wide on
// the screen (a window of 1056 pixels or more, where 80 columns take 720 at
// the most).
TEST(DosScreen, Formats7And8ShowWhatTheyName) {
  SKIP_WITHOUT_DOS();
  if (!testing_dosbox::canType()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import";
  if (access((testing_dosbox::dosBuild() + "/SHOWMODE.EXE").c_str(), R_OK) != 0) {
    GTEST_SKIP() << "SHOWMODE.EXE is not built (cmake --build build-dos --target showmode_dos)";
  }
  std::vector<testing_dosbox::TypedCase> runs;
  for (const int format : {7, 8}) {
    testing_dosbox::TypedCase c;
    c.name = "F" + std::to_string(format);
    c.files = {{"123.SET", samples::convertedFile(sampleFile(), format)}};
    c.keys = {"Return"};
    c.program = "SHOWMODE.EXE";
    runs.push_back(c);
  }
  const auto results = testing_dosbox::runWithKeyboard(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].name);
    EXPECT_EQ(results[i].result.status, "0");
    EXPECT_GE(pngWidth(results[i].shot), 1056u);
    if (const char* dir = std::getenv("TRELVAN_SCREENSHOTS"); dir != nullptr) {
      writeFile(std::string(dir) + "/dos-format-" + runs[i].name.substr(1) + ".png",
                results[i].shot);
    }
  }
}

}  // namespace
