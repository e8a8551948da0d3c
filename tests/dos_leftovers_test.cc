// SPDX-License-Identifier: MIT
// What TRELVAN.EXE says, under DOSBox, of the files another run left beside
// 123.SET: what each holds, read and compared on DOS itself, in the same
// words as trelvan's, with each file as DOS names it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dosbox.h"
#include "run.h"
#include "samples/images.h"

namespace {

using samples::convertedFile;
using samples::sampleFile;
using testing_dosbox::DosCase;
using testing_dosbox::DosResult;
using testing_run::unwrapped;

using Files = std::map<std::string, std::string>;

const std::string kRunning =
    "TRELVAN: 123.SET: a conversion is running or was stopped; if none "
    "is running: ";

TEST(DosLeftovers, EachIsToldFromWhatItHolds) {
  SKIP_WITHOUT_DOS();
  // Longer than the image, so that a copy is only found out past it.
  const std::string set = sampleFile(40000);
  const std::string converted = convertedFile(set, 2);
  const struct Case {
    Files files;
    std::string args;
    std::string status;
    std::string said;  // standard error, or with /C the report's last line; unwrapped
  } cases[] = {
      {{{"123.SET", set}, {"123SET.NEW", set.substr(0, 35000)}},
       "/F:2",
       "1",
       kRunning + "123SET.NEW is a partial copy of 123.SET, delete it; then run TRELVAN again"},
      {{{"123.SET", set}, {"123SET.NEW", set.substr(0, 34999) + "x" + std::string(10, 'y')}},
       "/F:2",
       "1",
       kRunning + "123SET.NEW holds the 80-column drivers, move it out of the folder; then run "
                  "TRELVAN again"},
      // The case that lost a file: no 123.SET, an empty new file and the
      // original aside.
      {{{"123SET.OLD", set}, {"123SET.NEW", ""}},
       "/F:2",
       "1",
       "TRELVAN: 123.SET: missing; 123SET.OLD holds the 80-column drivers, rename it to 123.SET "
       "or move it out of the folder; 123SET.NEW is empty, delete it; then run TRELVAN again"},
      {{{"123SET.OLD", set}, {"123SET.NEW", converted.substr(0, 20000)}},
       "/F:2",
       "1",
       "123SET.NEW is incomplete, delete it; then run TRELVAN again"},
      {{{"123SET.OLD", set}, {"123SET.NEW", set.substr(0, 100)}},
       "/F:2",
       "1",
       "123SET.NEW is a partial copy of 123SET.OLD, delete it"},
      // Named as DOS's search names it, and left as it is.
      {{{"123.SET", set}, {"123set.new", ""}},
       "/F:2",
       "1",
       kRunning + "123SET.NEW is empty, delete it; then run TRELVAN again"},
      // DOSBox shows one of two spellings on the host: the one it opens.
      {{{"123.SET", set}, {"123set.new", ""}, {"123SET.NEW", set.substr(0, 100)}},
       "/F:2",
       "1",
       kRunning + "123SET.NEW is "},
      // 123.SET emptied or cut short beside a whole leftover, as a DOSBox
      // run truncating the host's file leaves it: that leftover is to take
      // its place.
      {{{"123.SET", ""}, {"123SET.OLD", set}},
       "/F:2",
       "1",
       kRunning + "123.SET is empty, delete it (nothing is lost); 123SET.OLD holds the 80-column "
                  "drivers, rename it to 123.SET or move it out of the folder; then run TRELVAN "
                  "again"},
      {{{"123.SET", set.substr(0, 1000)}, {"123SET.NEW", converted}},
       "/F:2",
       "1",
       kRunning + "123.SET is a partial copy of 123SET.NEW, delete it (nothing is lost); "
                  "123SET.NEW is converted to format 2, rename it to 123.SET or move it out of the "
                  "folder; then run TRELVAN again"},
      // A check reads them first, then 123.SET, whose report is whole.
      {{{"123.SET", set}, {"123SET.OLD", converted}},
       "/C",
       "0",
       "123.SET: ready to convert\n123.SET: a conversion is running or was stopped; if none is "
       "running: 123SET.OLD is converted to format 2, move it out of the folder; then run "
       "TRELVAN again\n"},
  };
  std::vector<DosCase> runs;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    DosCase c;
    c.name = "LEFT" + std::to_string(i);
    c.files = cases[i].files;
    c.args = cases[i].args;
    runs.push_back(c);
  }
  const std::vector<DosResult> results = testing_dosbox::runUnderDosbox(runs);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(runs[i].name);
    const DosResult& r = results[i];
    EXPECT_EQ(r.status, cases[i].status) << r.err;
    std::string said = unwrapped(cases[i].args == "/C" ? r.out : r.err);
    std::erase(said, '\r');
    EXPECT_NE(said.find(cases[i].said), std::string::npos) << said;
    EXPECT_TRUE(r.files == cases[i].files);
  }
}

}  // namespace
