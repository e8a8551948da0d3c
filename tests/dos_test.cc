// TRELVAN.EXE on DOS itself, run under DOSBox: its dialogue, its statuses,
// what it does to 123.SET (the same bytes as the host program for the same
// file and keys), and how it refuses what cannot succeed.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/dialogue.h"
#include "dosbox.h"
#include "images.h"
#include "patch/patch.h"
#include "run.h"

namespace {

using testing_dosbox::DosCase;
using testing_dosbox::DosResult;
using testing_dosbox::runUnderDosbox;
using testing_images::sampleFile;
using testing_run::readFile;
using testing_run::TempDir;
using testing_run::writeFile;

#define SKIP_WITHOUT_DOS()                                                                  \
  if (testing_dosbox::dosBuild().empty()) {                                                 \
    GTEST_SKIP() << "TRELVAN_DOS_BUILD does not name the DOS build; scripts/check sets it"; \
  }

std::string text(const char* t, std::size_t length) {
  return std::string(t, length);
}
const std::string kChecklist = text(core::kChecklistText, core::shownLength(core::kChecklistText));
const std::string kMenu = text(core::kMenuText, core::shownLength(core::kMenuText));
const std::string kSuccess = text(core::kSuccessText, core::shownLength(core::kSuccessText));

using Files = std::map<std::string, std::string>;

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
    const int slot = static_cast<int>(random() % patch::kSlotCount);
    const int format = static_cast<int>(random() % patch::kFormatCount) + 1;
    const auto bytes =
        random() % 3 == 0 ? patch::replacementFor(format, slot) : patch::patternOf(slot);
    const std::size_t at = random() % (32768 - bytes.size());
    file.replace(at, bytes.size(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (random() % 4 == 0) file[at + random() % bytes.size()] ^= 0x01;
  }
  // Places the drivers must hold, removed now and then.
  if (random() % 3 == 0) {
    const std::size_t at = testing_images::placeOf(static_cast<int>(random() % 10) + 1);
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

TEST(Dos, DialogueAndConversionMatchTheHostProgram) {
  SKIP_WITHOUT_DOS();
  std::mt19937 random(20261223);
  std::vector<DosCase> cases;
  for (char format = '1'; format <= '6'; ++format) {
    cases.push_back(onC({{"123.SET", sampleFile()}}, std::string("\r") + format));
  }
  const std::string nul(1, '\0');
  cases.push_back(onC({{"123.SET", sampleFile()}}, "x709\r\x1b" + nul + "3"));
  cases.push_back(onC({{"123.SET", sampleFile(1000)}}, "\r2"));   // grows to 32 KB
  cases.push_back(onC({{"123.SET", sampleFile(70001)}}, "\r5"));  // keeps its tail
  cases.push_back(onC({{"123.SET", ""}}, "\r1"));                 // empty: nothing
  cases.push_back(onC({{"123.SET", testing_images::convertedFile(sampleFile(), 2)}}, "\r3"));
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
    ASSERT_EQ(dos.files.size(), 1u) << "the folder holds only 123.SET";
    EXPECT_TRUE(dos.files.at("123.SET") == readFile(host / "123.SET"));
  }
  // Under DOSBox the echo does not reach a redirected standard output, so
  // the transcript is the texts alone.
  EXPECT_EQ(results[1].out, kChecklist + kMenu + kSuccess);
  std::string sevenMenus;
  for (int n = 0; n < 7; ++n) sevenMenus += kMenu;
  EXPECT_EQ(results[6].out, kChecklist + sevenMenus + kSuccess);
}

TEST(Dos, KeysFromTheKeyboard) {
  SKIP_WITHOUT_DOS();
  struct Case {
    const char* typed;  // into the BIOS keyboard buffer: scan code, character
    std::string keys;   // the same keys as the host program gets them
  };
  const std::string nul(1, '\0');
  const Case cases[] = {
      {"1C0D,0433", "\r3"},
      // Alt+N gives 00h, then its scan code 31h: the "1" of format 1.
      {"1C0D,3100", "\r" + nul + "1"},
      // F1 at the checklist: its 00h goes on, its scan code 3Bh is refused.
      {"3B00,0332", nul + ";2"},
  };
  std::vector<DosCase> runs;
  for (const Case& c : cases) {
    runs.push_back(onC({{"123.SET", sampleFile()}}, ""));
    runs.back().typed = c.typed;
    runs.back().name = caseName(runs.size());
  }
  const std::vector<DosResult> results = runUnderDosbox(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].typed);
    TempDir host;
    writeFile(host / "123.SET", sampleFile());
    const auto expected = testing_run::trelvan(host.path(), {}, cases[i].keys);
    ASSERT_EQ(expected.status, 0);
    EXPECT_EQ(results[i].status, "0") << results[i].err;
    EXPECT_TRUE(results[i].files.at("123.SET") == readFile(host / "123.SET"));
  }
}

TEST(Dos, RefusesWhatCannotSucceed) {
  SKIP_WITHOUT_DOS();
  const std::string sample = sampleFile();
  struct Case {
    DosCase run;
    std::string status;
    std::string err;  // a part of standard error
    Files after;      // the folder's files after the run
  };
  const std::string converted = testing_images::convertedFile(sample, 4);
  const std::vector<Case> cases = {
      {onC({}, "\r2"), "1", "TRELVAN: 123.SET: no such file in the current directory", {}},
      {onC({{"123.SET", sample}}, ""),
       "1",
       "TRELVAN: no format was chosen: the input ended; 123.SET was not opened",
       {{"123.SET", sample}}},
      {onC({{"123.SET", sample}}, "\r789"), "1", "the input ended", {{"123.SET", sample}}},
      {fromNul({{"123.SET", sample}}), "1", "the input ended", {{"123.SET", sample}}},
      {onC({{"123.SET", sample}, {"123SET.NEW", "part"}}, "\r2"),
       "1",
       "TRELVAN: 123SET.NEW: lock file exists: a conversion was stopped before it finished, "
       "so 123.SET is as it was; delete 123SET.NEW",
       {{"123.SET", sample}, {"123SET.NEW", "part"}}},
      // Stopped after the new file took 123.SET's place.
      {onC({{"123.SET", converted}, {"123SET.OLD", sample}}, "\r2"),
       "1",
       "TRELVAN: 123SET.OLD: left by a conversion that was stopped after 123.SET was converted",
       {{"123.SET", converted}, {"123SET.OLD", sample}}},
      // Stopped between the two renames.
      {onC({{"123SET.OLD", sample}, {"123SET.NEW", converted}}, "\r2"),
       "1",
       "TRELVAN: 123.SET: missing: a conversion was stopped halfway; 123SET.OLD holds 123.SET "
       "as it was and 123SET.NEW the converted one",
       {{"123SET.OLD", sample}, {"123SET.NEW", converted}}},
      {onC({{"123SET.OLD", sample}}, "\r2"),
       "1",
       "TRELVAN: 123.SET: missing: 123SET.OLD holds 123.SET as it was",
       {{"123SET.OLD", sample}}},
      {onC({{"123.SET", sample}}, "\r2", "/x"),
       "2",
       "TRELVAN: unknown argument '/x'; TRELVAN /? shows how to run it",
       {{"123.SET", sample}}},
      {onC({}, "", "/? more"), "2", "unknown argument '/? more'", {}},
      // The help opens nothing.
      {onC({}, "", "/?"), "0", "", {}},
      // On a FAT disk: attributes are real, and so is a full disk.
      {onFloppy({{"123.SET", sample}}, "\r2", true),
       "1",
       "TRELVAN: 123.SET: read-only, so it cannot be converted; ATTRIB -R 123.SET",
       {{"123.SET", sample}}},
      {onFloppy({{"123.SET", sampleFile(40000)}}, "\r2", false),
       "0",
       "",
       {{"123.SET", testing_images::convertedFile(sampleFile(40000), 2)}}},
  };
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
      EXPECT_NE(r.err.find(cases[i].err), std::string::npos) << r.err;
    }
    EXPECT_TRUE(r.files == cases[i].after);
    // What cannot succeed is refused before anything is asked.
    if (r.status == "1" && r.err.find("the input ended") == std::string::npos) {
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_NE(results[10].out.find("ERRORLEVEL"), std::string::npos) << results[10].out;
}

TEST(Dos, AFullDiskLeavesTheFileAsItWas) {
  SKIP_WITHOUT_DOS();
  const std::string sample = sampleFile();
  DosCase full = onFloppy({{"123.SET", sample}}, "\r2", false, "16384");
  full.name = "FULL";
  const DosResult r = runUnderDosbox({full})[0];
  EXPECT_EQ(r.status, "1");
  EXPECT_NE(r.err.find("TRELVAN: 123SET.NEW: write failed; 123.SET is unchanged: disk full"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE((r.files == Files{{"123.SET", sample}}));
}

}  // namespace
