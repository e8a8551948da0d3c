// SPDX-License-Identifier: MIT
// What trelvan says of the files another run left beside 123.SET, through
// the real binary on real files: what each holds, named as it is spelled.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "run.h"
#include "samples/images.h"

namespace {

using samples::convertedFile;
using samples::sampleFile;
using testing_run::listing;
using testing_run::readFile;
using testing_run::TempDir;
using testing_run::trelvan;
using testing_run::writeFile;

using Files = std::vector<std::pair<std::string, std::string>>;  // name, bytes

// A file of 40,000 bytes: the sample with a tail, so that a copy of its
// first 35,000 bytes is only found out past the image.
std::string longSample() {
  return sampleFile(40000);
}

TEST(LeftoversBeside, EachIsToldFromWhatItHolds) {
  const std::string converted = convertedFile(longSample(), 2);
  const struct Case {
    const char* name;
    Files files;
    std::string err;  // the whole message, unwrapped
  } cases[] = {
      {"both spellings of a stopped run's new file",
       {{"123.SET", longSample()},
        {"123set.new", longSample().substr(0, 35000)},
        {"123SET.NEW", ""}},
       "trelvan: 123.SET: a conversion is running or was stopped; if none is running: 123SET.NEW "
       "is empty, delete it; 123set.new is a partial copy of 123.SET, delete it; then run "
       "trelvan again\n"},
      {"a new file that differs from 123.SET past the image",
       {{"123.SET", longSample()},
        {"123SET.NEW", longSample().substr(0, 34999) + "x" + std::string(10, 'y')}},
       "trelvan: 123.SET: a conversion is running or was stopped; if none is running: 123SET.NEW "
       "holds the 80-column drivers, move it out of the folder; then run trelvan again\n"},
      {"converted, the drivers left aside",
       {{"123.SET", converted}, {"123set.old", longSample()}},
       "trelvan: 123.SET: a conversion is running or was stopped; if none is running: 123set.old "
       "holds the 80-column drivers, move it out of the folder; then run trelvan again\n"},
      {"stopped halfway, the new file cut short",
       {{"123SET.OLD", longSample()}, {"123SET.NEW", converted.substr(0, 20000)}},
       "trelvan: 123.SET: missing; 123SET.OLD holds the 80-column drivers, rename it to 123.SET "
       "or move it out of the folder; 123SET.NEW is incomplete, delete it; then run trelvan "
       "again\n"},
      {"stopped halfway, both whole",
       {{"123set.old", longSample()}, {"123set.new", converted}},
       "trelvan: 123.SET: missing; 123set.old holds the 80-column drivers, rename it to 123.SET "
       "or move it out of the folder; 123set.new is converted to format 2, rename it to 123.SET "
       "or move it out of the folder; then run trelvan again\n"},
      {"an empty new file and the original: the original is never to be deleted",
       {{"123SET.NEW", ""}, {"123SET.OLD", longSample()}},
       "trelvan: 123.SET: missing; 123SET.OLD holds the 80-column drivers, rename it to 123.SET "
       "or move it out of the folder; 123SET.NEW is empty, delete it; then run trelvan again\n"},
      {"something else",
       {{"123SET.OLD", std::string(5000, 'q')}},
       "trelvan: 123.SET: missing; 123SET.OLD is not a 123.SET, move it out of the folder; "
       "install 123.SET again with LOTUS INSTALL, then run trelvan again\n"},
      // 123.SET that holds no whole file (as a DOSBox run truncating the
      // host's file leaves it) gives way to the leftover that does.
      {"123.SET emptied, the original aside",
       {{"123.SET", ""}, {"123SET.OLD", longSample()}},
       "trelvan: 123.SET: a conversion is running or was stopped; if none is running: 123.SET is "
       "empty, delete it (nothing is lost); 123SET.OLD holds the 80-column drivers, rename it to "
       "123.SET or move it out of the folder; then run trelvan again\n"},
      {"123.SET cut short, the converted file beside it",
       {{"123.SET", longSample().substr(0, 1000)}, {"123SET.NEW", converted}},
       "trelvan: 123.SET: a conversion is running or was stopped; if none is running: 123.SET is "
       "a partial copy of 123SET.NEW, delete it (nothing is lost); 123SET.NEW is converted to "
       "format 2, rename it to 123.SET or move it out of the folder; then run trelvan again\n"},
      {"something else as 123.set, the original aside",
       {{"123.set", std::string(5000, 'q')}, {"123set.old", longSample()}},
       "trelvan: 123.set: a conversion is running or was stopped; if none is running: 123.set is "
       "not a 123.SET, move it out of the folder; 123set.old holds the 80-column drivers, rename "
       "it to 123.SET or move it out of the folder; then run trelvan again\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : c.files) {
      writeFile(dir / name, bytes);
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    const auto r = trelvan(dir.path(), {"-f", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(listing(dir.path()), names);
    for (const auto& [name, bytes] : c.files) EXPECT_TRUE(readFile(dir / name) == bytes) << name;
  }
}

// The names are those the user can type: after doing what the words say,
// the next run converts. --check notes the same words and changes nothing.
TEST(LeftoversBeside, TheAdviceWorksAsWritten) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "lotus").c_str(), 0755), 0);
  writeFile(dir / "lotus/123.SET", longSample());
  writeFile(dir / "lotus/123set.new", longSample().substr(0, 1000));
  const auto check = trelvan(dir.path(), {"--check", "-C", "lotus"});
  EXPECT_EQ(check.status, 0);
  EXPECT_NE(testing_run::unwrapped(check.out).find(
                "\nlotus/123.SET: a conversion is running or was stopped; if none is "
                "running: lotus/123set.new is a partial copy of lotus/123.SET, delete it; "
                "then run trelvan again\n"),
            std::string::npos)
      << check.out;
  const auto refused = trelvan(dir.path(), {"-f", "2", "-C", "lotus"});
  ASSERT_EQ(refused.status, 1);
  ASSERT_NE(refused.err.find(" lotus/123set.new is a partial copy"), std::string::npos);
  ASSERT_EQ(std::remove((dir / "lotus/123set.new").c_str()), 0);
  EXPECT_EQ(trelvan(dir.path(), {"-f", "2", "-C", "lotus"}).status, 0);
  EXPECT_TRUE(readFile(dir / "lotus/123.SET") == convertedFile(longSample(), 2));
}

// A user whose 123.SET was emptied beside its original gets out by doing
// what the words say: delete 123.SET, rename 123SET.OLD to it, run again.
TEST(LeftoversBeside, AnEmptied123SetIsPutBackAsTheWordsSay) {
  TempDir dir;
  writeFile(dir / "123.SET", "");
  writeFile(dir / "123SET.OLD", longSample());
  const auto refused = trelvan(dir.path(), {"-f", "2"});
  ASSERT_EQ(refused.status, 1);
  ASSERT_NE(refused.err.find("123.SET is empty, delete it"), std::string::npos) << refused.err;
  ASSERT_NE(testing_run::unwrapped(refused.err)
                .find("123SET.OLD holds the 80-column drivers, rename it to 123.SET"),
            std::string::npos)
      << refused.err;
  ASSERT_EQ(std::remove((dir / "123.SET").c_str()), 0);
  ASSERT_EQ(std::rename((dir / "123SET.OLD").c_str(), (dir / "123.SET").c_str()), 0);
  EXPECT_EQ(trelvan(dir.path(), {"-f", "2"}).status, 0);
  EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(longSample(), 2));
}

// Two spellings of 123.SET in a case-sensitive folder: each is named as
// the user gave the folder and told from what it holds; nothing changes.
TEST(LeftoversBeside, BothSpellingsOf123SetAreToldFromWhatTheyHold) {
  const std::string converted = convertedFile(longSample(), 2);
  const struct Case {
    const char* name;
    Files files;
    std::string err;  // unwrapped
  } cases[] = {
      {"the original and a converted copy",
       {{"123.SET", converted}, {"123.set", longSample()}},
       "trelvan: lotus/123.SET: more than one file in the folder has this name in some letter "
       "case: lotus/123.SET is converted to format 2; lotus/123.set holds the 80-column drivers; "
       "keep one of them and move the others out of the folder, then run trelvan again\n"},
      {"one cut short",
       {{"123.SET", longSample().substr(0, 1000)}, {"123.Set", longSample()}},
       "trelvan: lotus/123.SET: more than one file in the folder has this name in some letter "
       "case: lotus/123.SET is a partial copy of lotus/123.Set, delete it; lotus/123.Set holds "
       "the 80-column drivers; then run trelvan again\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "lotus").c_str(), 0755), 0);
    for (const auto& [name, bytes] : c.files) writeFile(dir / ("lotus/" + name), bytes);
    const auto r = trelvan(dir.path(), {"-f", "2", "-C", "lotus"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(testing_run::unwrapped(r.err), c.err);
    EXPECT_EQ(r.err.find(dir.path()), std::string::npos) << r.err;
    for (const auto& [name, bytes] : c.files) {
      EXPECT_TRUE(readFile(dir / ("lotus/" + name)) == bytes) << name;
    }
  }
}

// A leftover that cannot be read for what it holds is kept: one this user
// may not read, or a FIFO, which is not waited on.
TEST(LeftoversBeside, OneThatCannotBeReadIsKept) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "another user's");
    if (!fifo && geteuid() != 0) continue;  // needs root to hand files to another user
    TempDir dir;
    writeFile(dir / "123.SET", sampleFile());
    testing_run::Run how;
    how.dir = dir.path();
    how.args = {"-f", "2"};
    if (fifo) {
      ASSERT_EQ(mkfifo((dir / "123SET.NEW").c_str(), 0644), 0);
    } else {
      writeFile(dir / "123SET.NEW", sampleFile());
      ASSERT_EQ(chmod((dir / "123SET.NEW").c_str(), 0600), 0);
      ASSERT_EQ(chown((dir / "123.SET").c_str(), 65534, 65534), 0);
      ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
      how.asNobody = true;
    }
    const auto r = testing_run::run(how);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("123SET.NEW cannot be read, move it out of the folder"), std::string::npos)
        << r.err;
    EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"123.SET", "123SET.NEW"}));
  }
}

}  // namespace
