// SPDX-License-Identifier: MIT
#include "core/leftovers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using core::Content;
using core::Entry;
using core::Leftover;

// What a file may hold, as a program would find it.
enum class Kind { Empty, Copy, Incomplete, Drivers, Converted, Other, Unreadable, Directory };

// The order fixes what an index means in AdviceNeverDeletesAWholeFile: its loops run over 0 to 7,
// and its trace prints the index, so "old 3" is Kind::Drivers. A new kind has to be added here as
// well, with the loops' bound of 8 raised to match.
constexpr Kind kKinds[] = {Kind::Empty,     Kind::Copy,  Kind::Incomplete, Kind::Drivers,
                           Kind::Converted, Kind::Other, Kind::Unreadable, Kind::Directory};

// Sets just enough fields for core::contentOf to arrive at `kind`, and so leans on the order of
// its tests: entry, readable, size, copyOf, then the assessment. A field that an earlier test
// makes irrelevant keeps its value from above the switch. `copyOf` is used for Kind::Copy alone.
Leftover found(const char* name, Kind kind, const char* copyOf = "123.SET") {
  Leftover f;
  f.name = name;
  f.readable = kind != Kind::Unreadable;
  // Has to be nonzero, or contentOf would answer Empty before it looks at copyOf or the
  // assessment.
  f.size = 40000;
  switch (kind) {
    case Kind::Empty:
      f.size = 0;
      break;
    case Kind::Copy:
      f.size = 1000;
      f.copyOf = copyOf;
      break;
    case Kind::Incomplete:
      // Reaches the last test of contentOf: places are missing (0x300 is nonzero), the verdict is
      // not NoDrivers, and 20000 is below engine::kImageSize. The verdict is Converted on purpose
      // of the case: missing places are looked at before the verdict, so a converted file that was
      // cut short counts as Incomplete, not as whole.
      f.size = 20000;
      f.assessment = {engine::Verdict::Converted, {}, true, 0x300};
      break;
    case Kind::Drivers:
      f.assessment = {engine::Verdict::Ready, {}, false, 0};
      break;
    case Kind::Converted: {
      // Target 2 is what the expected words below call "format 2"; its mode and rows become the
      // fit that the message names.
      const engine::Target t = engine::targetOf(2);
      f.assessment = {engine::Verdict::Converted, {t.mode, t.rows}, true, 0};
      break;
    }
    case Kind::Other:
      // With nothing missing and a verdict that is neither Ready nor Converted, contentOf answers
      // Other whatever the size is.
      f.assessment = {engine::Verdict::NoDrivers, {}, false, 0};
      break;
    case Kind::Unreadable:
      break;
    case Kind::Directory:
      // The entry is tested first, so it does not matter that `readable` is true and the size
      // 40000.
      f.entry = Entry::Directory;
      break;
  }
  return f;
}

// Owns copies of both texts, as the buffer they are read from ends with refusal().
struct Said {
  std::string subject;  // empty when nothing stopped the run
  std::string words;
};

// Restates the rule of leftovers.cc, whose own helper is local to that file, so that the
// expectations do not rest on the code under test.
bool whole(Content content) {
  return content == Content::Drivers || content == Content::Converted;
}

// Together with whole() this sorts the contents into three groups: these three may be deleted, the
// two whole ones may be renamed, and Other, Unreadable and Directory are in neither group, so they
// can only be moved out.
bool canGo(Content content) {
  return content == Content::Empty || content == Content::Copy || content == Content::Incomplete;
}

// 123.SET as found, holding `kind`; named `name`, or not there when null.
struct Set {
  // NOLINTNEXTLINE(google-explicit-constructor): a name stands for a whole 123.SET
  Set(const char* n, Kind k = Kind::Drivers, const char* c = "123SET.OLD")
      : name(n), kind(k), copyOf(c) {}
  const char* name;
  // Has no effect when `name` is null, since refusal() then passes no 123.SET at all.
  Kind kind;
  const char* copyOf;  // with Kind::Copy
};

// Runs leftoverRefusal as a program would. `setFound` is built even for a null name, with "" in
// its place, but `beside` then holds a null pointer, which is what tells the core that 123.SET is
// missing.
Said refusal(Set set, const std::vector<Leftover>& files) {
  core::TextBuffer<1000> words;
  const Leftover setFound = found(set.name == nullptr ? "" : set.name, set.kind, set.copyOf);
  const core::Beside beside{set.name == nullptr ? nullptr : &setFound, files.data(),
                            static_cast<int>(files.size())};
  const char* subject = core::leftoverRefusal(words, beside, "then run PROG again");
  // The callers search the words for clauses, which proves nothing about a text that did not fit
  // the buffer.
  EXPECT_FALSE(words.overflowed());
  return {subject == nullptr ? "" : subject, std::string(words.data(), words.size())};
}

// The words' clauses, each starting with the name of the file it is about.
std::vector<std::string> clausesOf(const std::string& words) {
  std::vector<std::string> clauses;
  // The bound includes words.size(), so empty words give one empty clause, and words that end in
  // "; " give an empty last one. After the last clause `at` is size + 2, which ends the loop.
  for (std::size_t at = 0; at <= words.size();) {
    // Without another "; " find returns npos, and min turns that into the end of the words.
    const std::size_t end = std::min(words.find("; ", at), words.size());
    std::string clause = words.substr(at, end - at);
    // The opening is joined to the first entry by a colon: "if none is running: 123SET.NEW is
    // empty, delete it" has to become "123SET.NEW is empty, delete it" for the clause to start
    // with the file's name. The clause before it, "a conversion is running or was stopped", has no
    // colon and stays whole.
    if (const std::size_t colon = clause.find("running: "); colon != std::string::npos) {
      clause.erase(0, colon + sizeof "running: " - 1);
    }
    clauses.push_back(clause);
    at = end + 2;
  }
  return clauses;
}

// The clause about `name`, or "" without one.
std::string clauseAbout(const std::string& words, const std::string& name) {
  for (const std::string& clause : clausesOf(words)) {
    // The space after the name is part of the match, so that "123.SET" does not find a clause
    // about "123.SET.lock".
    if (clause.compare(0, name.size() + 1, name + " ") == 0) return clause;
  }
  return "";
}

// Every mix of what 123SET.NEW and 123SET.OLD may hold, with 123.SET there
// holding anything, or not there: each entry that counts is named and told
// what to do with it; only a file that is empty, a partial copy or
// incomplete is ever to be deleted; and where 123.SET holds no whole file
// (or is not there) and a leftover does, that one is offered in its place.
TEST(Leftovers, AdviceNeverDeletesAWholeFile) {
  // -1 stands for an entry that is not there, which makes 9 x 9 x 9 = 729 mixes.
  for (int s = -1; s < 8; ++s) {
    const bool set = s >= 0;
    // Empty is only a filler without 123.SET: `replaced` is false then, and nothing else reads it.
    const Content setContent = set ? core::contentOf(found("123.SET", kKinds[s])) : Content::Empty;
    for (int n = -1; n < 8; ++n) {
      for (int o = -1; o < 8; ++o) {
        std::vector<Leftover> files;
        // Spelled in lower case to show that the words repeat the name as found, not kNewFileName.
        if (n >= 0) files.push_back(found("123set.new", kKinds[n]));
        if (o >= 0) files.push_back(found("123SET.OLD", kKinds[o]));
        SCOPED_TRACE(testing::Message() << "123.SET " << s << ", new " << n << ", old " << o);
        const Said said =
            refusal({set ? "123.SET" : nullptr, set ? kKinds[s] : Kind::Drivers}, files);
        bool counted = false, wholeOne = false;
        for (const Leftover& f : files) {
          const Content content = core::contentOf(f);
          // Without 123.SET a directory is not in the way, so it must be neither named nor a
          // reason to refuse.
          const bool counts = set || content != Content::Directory;
          counted = counted || counts;
          wholeOne = wholeOne || (counts && whole(content));
        }
        // 123.SET gives way to a whole leftover where it holds none itself.
        const bool replaced =
            set && wholeOne && !whole(setContent) && setContent != Content::Unreadable;
        for (const Leftover& f : files) {
          const Content content = core::contentOf(f);
          const bool counts = set || content != Content::Directory;
          ASSERT_EQ(said.words.find(f.name) != std::string::npos, counts) << said.words;
          if (!counts) continue;
          const std::string clause = clauseAbout(said.words, f.name);
          // Compares two truths, so it fails both when a whole file is told to be deleted and when
          // an empty one is not.
          EXPECT_EQ(clause.find("delete it") != std::string::npos, canGo(content)) << clause;
          // Holds for the rename advice too, which ends in "or move it out of the folder".
          EXPECT_EQ(clause.find("move it out of the folder") != std::string::npos, !canGo(content))
              << clause;
          EXPECT_EQ(clause.find("rename it to 123.SET") != std::string::npos,
                    (!set || replaced) && whole(content))
              << clause;
        }
        // Nothing counts when there are no leftovers, or when 123.SET is missing and each leftover
        // is a directory; no refusal may come then.
        ASSERT_EQ(said.subject.empty(), !counted) << said.words;
        if (!counted) continue;
        EXPECT_EQ(said.subject, "123.SET");
        // Installing again is the last resort: with a whole leftover to rename, or a 123.SET
        // there, it must not be suggested.
        EXPECT_EQ(said.words.find("LOTUS INSTALL") != std::string::npos, !set && !wholeOne)
            << said.words;
        EXPECT_EQ(said.words.find("if none is running") != std::string::npos, set) << said.words;
        // 123.SET itself is told of, first, where it gives way, and never
        // deleted unless it can go.
        const std::string first = clausesOf(said.words).at(1);
        // Clause 0 is the opening, "missing" or "a conversion is running or was stopped", so
        // clause 1 is about the first entry named. rfind from position 0 tests only the start of
        // it.
        EXPECT_EQ(first.rfind("123.SET ", 0) == 0, replaced) << said.words;
        if (replaced) {
          // Of the contents that give way, Empty, Copy and Incomplete are to be deleted, while
          // Other and Directory are to be moved out.
          EXPECT_EQ(first.find("delete it (nothing is lost)") != std::string::npos,
                    canGo(setContent))
              << first;
          EXPECT_EQ(first.find("move it out of the folder") != std::string::npos,
                    !canGo(setContent))
              << first;
        }
      }
    }
  }
}

// The words of the cases a stopped or running conversion leaves.
TEST(Leftovers, SayWhatEachFileHolds) {
  const struct {
    const char* name;
    // Set converts from a plain name, so "123.SET" in a case means a whole one with the drivers,
    // and nullptr means none.
    Set set;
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
      // What a truncated 123.SET beside its original leaves: the words say
      // how to put the original back.
      {"an empty 123.SET beside the original",
       {"123.SET", Kind::Empty},
       {found("123SET.OLD", Kind::Drivers)},
       "if none is running: 123.SET is empty, delete it (nothing is lost); 123SET.OLD holds the "
       "80-column drivers, rename it to 123.SET or move it out of the folder; then run PROG "
       "again"},
      {"123.SET cut short beside a converted file",
       {"lotus/123.set", Kind::Copy, "lotus/123set.new"},
       {found("lotus/123set.new", Kind::Converted)},
       "running: lotus/123.set is a partial copy of lotus/123set.new, delete it (nothing is "
       "lost); lotus/123set.new is converted to format 2, rename it to 123.SET or move it out of "
       "the folder; then run PROG again"},
      {"something else in 123.SET, two whole files beside it",
       {"123.SET", Kind::Other},
       {found("123SET.NEW", Kind::Converted), found("123SET.OLD", Kind::Drivers)},
       "running: 123.SET is not a 123.SET, move it out of the folder; 123SET.NEW is converted to "
       "format 2, rename it to 123.SET or move it out of the folder; 123SET.OLD holds the "
       "80-column drivers, rename it to 123.SET or move it out of the folder; then run"},
      {"an unreadable 123.SET is not advised on",
       {"123.SET", Kind::Unreadable},
       {found("123SET.OLD", Kind::Drivers)},
       "running: 123SET.OLD holds the 80-column drivers, move it out of the folder; then run"},
      {"an empty 123.SET beside nothing whole",
       {"123.SET", Kind::Empty},
       {found("123SET.NEW", Kind::Incomplete)},
       "running: 123SET.NEW is incomplete, delete it; then run PROG again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Said said = refusal(c.set, c.files);
    // Looks for a part of the words, so a case may leave out the opening or the end.
    EXPECT_NE(said.words.find(c.words), std::string::npos) << said.words;
    // Needed for the cases that expect "", as find("") succeeds in any text.
    EXPECT_EQ(said.words.empty(), *c.words == '\0');
    // The subject is 123.SET as spelled on disk, such as "lotus/123.set", or the plain name when
    // it is missing.
    EXPECT_EQ(said.subject, *c.words == '\0' ? "" : c.set.name == nullptr ? "123.SET" : c.set.name);
  }
}

// Two spellings of 123.SET: what each holds; those that can go are to be
// deleted, and only one of the rest is kept, whichever the user wants.
TEST(Leftovers, TwoSpellingsOfTheName) {
  const struct {
    const char* name;
    std::vector<Leftover> files;
    // A part of the words that starts with "case: " begins at the end of the opening, and so also
    // checks that the first file follows it directly. The ending depends on how many files cannot
    // go: two give "keep one of them", one gives only the call to run again, none gives the advice
    // to install.
    const char* words;
  } cases[] = {
      {"the drivers and a converted file",
       {found("d/123.SET", Kind::Drivers), found("d/123.set", Kind::Converted)},
       "more than one file in the folder has this name in some letter case: d/123.SET holds the "
       "80-column "
       "drivers; d/123.set is converted to format 2; keep one of them and move the others out of "
       "the folder, then run PROG again"},
      {"a partial copy of the other",
       {found("123.SET", Kind::Drivers), found("123.set", Kind::Copy, "123.SET")},
       "case: 123.SET holds the 80-column drivers; 123.set is a partial copy of 123.SET, delete "
       "it; then run PROG again"},
      {"nothing whole",
       {found("123.SET", Kind::Empty), found("123.set", Kind::Incomplete),
        found("123.Set", Kind::Empty)},
       "case: 123.SET is empty, delete it; 123.set is incomplete, delete it; 123.Set is empty, "
       "delete it; install 123.SET again with LOTUS INSTALL, then run PROG again"},
      {"a directory and something else",
       {found("123.SET", Kind::Directory), found("123.set", Kind::Other)},
       "case: 123.SET is a directory; 123.set is not a 123.SET; keep one of them and move the "
       "others out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core::TextBuffer<1000> words;
    // Returns nothing, unlike leftoverRefusal: the caller has already found the clash of names, so
    // there is always something to say.
    core::sameName(words, c.files.data(), static_cast<int>(c.files.size()), "then run PROG again");
    const std::string said(words.data(), words.size());
    EXPECT_NE(said.find(c.words), std::string::npos) << said;
  }
}

}  // namespace
