// SPDX-License-Identifier: MIT
#include "core/leftovers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::Entry;
using core::Content;
using core::Leftover;
using core::Role;

// What a file may hold, as a program would find it.
enum class Kind { Empty, Copy, Incomplete, Drivers, Converted, Other, Unreadable, Directory };

constexpr Kind kKinds[] = {Kind::Empty,     Kind::Copy,  Kind::Incomplete, Kind::Drivers,
                           Kind::Converted, Kind::Other, Kind::Unreadable, Kind::Directory};

Leftover found(Role role, const char* name, Kind kind) {
  Leftover f;
  f.role = role;
  f.name = name;
  f.readable = kind != Kind::Unreadable;
  f.size = 40000;
  switch (kind) {
    case Kind::Empty:
      f.size = 0;
      break;
    case Kind::Copy:
      f.size = 1000;
      f.copyOf = "123.SET";
      break;
    case Kind::Incomplete:
      f.size = 20000;
      f.assessment = {patch::Verdict::Converted, {}, true, 0x300};
      break;
    case Kind::Drivers:
      f.assessment = {patch::Verdict::Ready, {}, false, 0};
      break;
    case Kind::Converted: {
      const patch::Target t = patch::targetOf(2);
      f.assessment = {patch::Verdict::Converted, {t.mode, t.rows}, true, 0};
      break;
    }
    case Kind::Other:
    case Kind::Unreadable:
      break;
    case Kind::Directory:
      f.entry = Entry::Directory;
      break;
  }
  return f;
}

struct Said {
  std::string subject;  // empty when nothing stopped the run
  std::string words;
};

Said refusal(const char* set, const std::vector<Leftover>& files) {
  core::TextBuffer<1000> words;
  const core::Beside beside{set, files.data(), static_cast<int>(files.size())};
  const char* subject = core::leftoverRefusal(words, beside, "PROG");
  EXPECT_FALSE(words.overflowed());
  return {subject == nullptr ? "" : subject, std::string(words.data(), words.size())};
}

// Every mix of what 123SET.NEW and 123SET.OLD may hold, with 123.SET there
// or not: each file that is there is named, only a file that is empty, a
// partial copy or incomplete is ever to be deleted, and without 123.SET a
// whole file is offered in its place.
TEST(Leftovers, AdviceNeverDeletesAWholeFile) {
  for (const bool set : {true, false}) {
    for (int n = -1; n < 8; ++n) {
      for (int o = -1; o < 8; ++o) {
        std::vector<Leftover> files;
        if (n >= 0) files.push_back(found(Role::Fresh, "123set.new", kKinds[n]));
        if (o >= 0) files.push_back(found(Role::Old, "123SET.OLD", kKinds[o]));
        SCOPED_TRACE(testing::Message() << "123.SET " << set << ", new " << n << ", old " << o);
        const Said said = refusal(set ? "123.SET" : nullptr, files);
        bool counted = false, directory = false, wholeOne = false;
        for (const Leftover& f : files) {
          const Content content = core::contentOf(f);
          if (content == Content::Directory) {
            directory = true;
            continue;
          }
          counted = true;
          wholeOne = wholeOne || content == Content::Drivers || content == Content::Converted;
        }
        const bool stops = set ? counted || directory : counted;
        ASSERT_EQ(said.subject.empty(), !stops) << said.words;
        if (!stops) continue;
        if (set && directory) {
          EXPECT_NE(said.words.find("a directory named"), std::string::npos) << said.words;
          continue;
        }
        const std::size_t del = said.words.find("delete ");
        const std::string deleted =
            del == std::string::npos ? ""
                                     : said.words.substr(del, said.words.find(" and run", del) - del);
        for (const Leftover& f : files) {
          const Content content = core::contentOf(f);
          if (content == Content::Directory) continue;
          EXPECT_NE(said.words.find(f.name), std::string::npos) << said.words;
          const bool canGo =
              content == Content::Empty || content == Content::Copy || content == Content::Incomplete;
          EXPECT_EQ(deleted.find(f.name) != std::string::npos, canGo) << said.words;
        }
        if (!set) {
          EXPECT_EQ(said.words.find("rename ") != std::string::npos, wholeOne) << said.words;
          EXPECT_EQ(said.words.find("LOTUS INSTALL") != std::string::npos, !wholeOne)
              << said.words;
        }
      }
    }
  }
}

// The words of the cases a stopped or running conversion leaves.
TEST(Leftovers, SayWhatEachFileHolds) {
  const struct {
    const char* name;
    const char* set;
    std::vector<Leftover> files;
    const char* subject;
    const char* words;
  } cases[] = {
      {"nothing", "123.SET", {}, "", ""},
      {"a run in progress",
       "123.SET",
       {found(Role::Fresh, "123SET.NEW", Kind::Empty)},
       "123SET.NEW",
       "lock file: another conversion is running, or one was stopped before it finished and "
       "left 123.SET as it was; 123SET.NEW is empty; if none is running, delete 123SET.NEW and "
       "run PROG again"},
      {"a stopped run's whole converted file",
       "123.SET",
       {found(Role::Fresh, "123set.new", Kind::Converted)},
       "123set.new",
       "123set.new is converted to format 2; if none is running, move 123set.new out of the "
       "folder and run PROG again"},
      {"converted, the drivers left aside",
       "123.SET",
       {found(Role::Old, "123SET.OLD", Kind::Drivers)},
       "123SET.OLD",
       "left by a conversion that was stopped after 123.SET was converted; 123SET.OLD holds "
       "the 80-column drivers; move 123SET.OLD out of the folder and run PROG again"},
      {"stopped halfway, an empty new file",
       nullptr,
       {found(Role::Fresh, "123SET.NEW", Kind::Empty),
        found(Role::Old, "123SET.OLD", Kind::Drivers)},
       "123.SET",
       "missing: a conversion was stopped halfway; 123SET.NEW is empty; 123SET.OLD holds the "
       "80-column drivers; rename 123SET.OLD to 123.SET, delete 123SET.NEW and run PROG "
       "again"},
      {"stopped halfway, both whole",
       nullptr,
       {found(Role::Fresh, "123SET.NEW", Kind::Converted),
        found(Role::Old, "123SET.OLD", Kind::Drivers)},
       "123.SET",
       "rename the one you want to 123.SET and move the rest out of the folder and run PROG"},
      {"only something else",
       nullptr,
       {found(Role::Old, "123SET.OLD", Kind::Other)},
       "123.SET",
       "missing; 123SET.OLD is not a 123.SET; install 123.SET again with LOTUS INSTALL, move "
       "123SET.OLD out of the folder and run PROG again"},
      {"both spellings",
       "123.SET",
       {found(Role::Fresh, "123set.new", Kind::Copy), found(Role::Fresh, "123SET.NEW", Kind::Empty),
        found(Role::Old, "123SET.OLD", Kind::Incomplete)},
       "123.SET",
       "left by stopped conversions; 123set.new is a partial copy of 123.SET; 123SET.NEW is "
       "empty; 123SET.OLD is incomplete: it ends before the drivers do; if none is running, "
       "delete 123set.new, 123SET.NEW and 123SET.OLD and run PROG again"},
      {"an older lock",
       "123.SET",
       {found(Role::OlderLock, "123.SET.lock", Kind::Empty)},
       "123.SET.lock",
       "lock file of an older trelvan: another conversion is running"},
      {"an older lock without 123.SET", nullptr,
       {found(Role::OlderLock, "123.SET.lock", Kind::Empty)}, "", ""},
      {"unreadable",
       "123.SET",
       {found(Role::Fresh, "123SET.NEW", Kind::Unreadable)},
       "123SET.NEW",
       "123SET.NEW cannot be read; if none is running, move 123SET.NEW out of the folder"},
      {"a directory for the new file",
       "lotus/123.set",
       {found(Role::Fresh, "lotus/123set.new", Kind::Directory)},
       "lotus/123.set",
       "a directory named lotus/123set.new is in the way; move it away or rename it, then run "
       "PROG again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Said said = refusal(c.set, c.files);
    EXPECT_EQ(said.subject, c.subject);
    EXPECT_NE(said.words.find(c.words), std::string::npos) << said.words;
    EXPECT_EQ(said.words.empty(), said.subject.empty());
  }
}

}  // namespace
