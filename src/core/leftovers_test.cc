// SPDX-License-Identifier: MIT
#include "core/leftovers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::Content;
using core::Entry;
using core::Leftover;

// What a file may hold, as a program would find it.
enum class Kind { Empty, Copy, Incomplete, Drivers, Converted, Other, Unreadable, Directory };

constexpr Kind kKinds[] = {Kind::Empty,     Kind::Copy,  Kind::Incomplete, Kind::Drivers,
                           Kind::Converted, Kind::Other, Kind::Unreadable, Kind::Directory};

Leftover found(const char* name, Kind kind) {
  Leftover f;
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
// or not: each entry that counts is named and told what to do with it; only
// a file that is empty, a partial copy or incomplete is ever to be deleted,
// and without 123.SET a whole file is offered in its place.
TEST(Leftovers, AdviceNeverDeletesAWholeFile) {
  for (const bool set : {true, false}) {
    for (int n = -1; n < 8; ++n) {
      for (int o = -1; o < 8; ++o) {
        std::vector<Leftover> files;
        if (n >= 0) files.push_back(found("123set.new", kKinds[n]));
        if (o >= 0) files.push_back(found("123SET.OLD", kKinds[o]));
        SCOPED_TRACE(testing::Message() << "123.SET " << set << ", new " << n << ", old " << o);
        const Said said = refusal(set ? "123.SET" : nullptr, files);
        bool counted = false, wholeOne = false;
        for (const Leftover& f : files) {
          const Content content = core::contentOf(f);
          const bool counts = set || content != Content::Directory;
          counted = counted || counts;
          wholeOne = wholeOne || content == Content::Drivers || content == Content::Converted;
          const std::size_t at = said.words.find(f.name);
          ASSERT_EQ(at != std::string::npos, counts) << said.words;
          if (!counts) continue;
          const std::string clause = said.words.substr(at, said.words.find(';', at) - at);
          const bool canGo = content == Content::Empty || content == Content::Copy ||
                             content == Content::Incomplete;
          EXPECT_EQ(clause.find("delete it") != std::string::npos, canGo) << clause;
          EXPECT_EQ(clause.find("move it out of the folder") != std::string::npos, !canGo)
              << clause;
          EXPECT_EQ(clause.find("rename it to 123.SET") != std::string::npos,
                    !set && (content == Content::Drivers || content == Content::Converted))
              << clause;
        }
        ASSERT_EQ(said.subject.empty(), !counted) << said.words;
        if (!counted) continue;
        EXPECT_EQ(said.subject, "123.SET");
        EXPECT_EQ(said.words.find("LOTUS INSTALL") != std::string::npos, !set && !wholeOne)
            << said.words;
        EXPECT_EQ(said.words.find("if none is running") != std::string::npos, set) << said.words;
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
    const char* words;  // "" where nothing stops the run
  } cases[] = {
      {"nothing", "123.SET", {}, ""},
      {"a run in progress",
       "123.SET",
       {found("123SET.NEW", Kind::Empty)},
       "a conversion is running or was stopped; if none is running: 123SET.NEW is empty, "
       "delete it; then run PROG again"},
      {"a stopped run's whole converted file",
       "123.SET",
       {found("123set.new", Kind::Converted)},
       "123set.new is converted to format 2, move it out of the folder; then run PROG again"},
      {"converted, the drivers left aside",
       "123.SET",
       {found("123SET.OLD", Kind::Drivers)},
       "123SET.OLD holds the 80-column drivers, move it out of the folder"},
      {"stopped halfway, an empty new file",
       nullptr,
       {found("123SET.OLD", Kind::Drivers), found("123SET.NEW", Kind::Empty)},
       "missing; 123SET.OLD holds the 80-column drivers, rename it to 123.SET or move it out "
       "of the folder; 123SET.NEW is empty, delete it; then run PROG again"},
      {"only something else",
       nullptr,
       {found("123SET.OLD", Kind::Other)},
       "missing; 123SET.OLD is not a 123.SET, move it out of the folder; install 123.SET again "
       "with LOTUS INSTALL, then run PROG again"},
      {"both spellings, and an incomplete file",
       "123.SET",
       {found("123set.new", Kind::Copy), found("123SET.NEW", Kind::Empty),
        found("123SET.OLD", Kind::Incomplete)},
       "if none is running: 123set.new is a partial copy of 123.SET, delete it; 123SET.NEW is "
       "empty, delete it; 123SET.OLD is incomplete, delete it; then run PROG again"},
      {"an older lock", "123.SET", {found("123.SET.lock", Kind::Empty)}, "123.SET.lock is empty"},
      {"unreadable",
       "123.SET",
       {found("123SET.NEW", Kind::Unreadable)},
       "123SET.NEW cannot be read, move it out of the folder"},
      {"a directory for the new file",
       "lotus/123.set",
       {found("lotus/123set.new", Kind::Directory)},
       "lotus/123set.new is a directory, move it out of the folder; then run PROG again"},
      {"a directory without 123.SET", nullptr, {found("123SET.NEW", Kind::Directory)}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Said said = refusal(c.set, c.files);
    EXPECT_NE(said.words.find(c.words), std::string::npos) << said.words;
    EXPECT_EQ(said.words.empty(), *c.words == '\0');
    EXPECT_EQ(said.subject, *c.words == '\0' ? "" : c.set == nullptr ? "123.SET" : c.set);
  }
}

}  // namespace
