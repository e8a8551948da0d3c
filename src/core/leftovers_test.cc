// SPDX-License-Identifier: MIT
#include "core/leftovers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::About;
using core::Entry;

// What is beside 123.SET decides what the refusal is about, and its words
// say what each file holds and what to do with it.
TEST(Leftovers, NameWhatEachFileHolds) {
  const struct {
    const char* name;
    core::Beside beside;
    About about;
    const char* words;  // a part of the reason
  } cases[] = {
      {"nothing", {true, Entry::None, Entry::None, false}, About::None, ""},
      {"no 123.SET and nothing of a run",
       {false, Entry::None, Entry::None, false},
       About::None,
       ""},
      {"stopped halfway",
       {false, Entry::File, Entry::File, false},
       About::Set,
       "123SET.OLD holds 123.SET as it was and 123SET.NEW the converted one"},
      {"only the old one",
       {false, Entry::None, Entry::File, false},
       About::Set,
       "rename 123SET.OLD to 123.SET and run PROG again"},
      {"only a new one", {false, Entry::File, Entry::None, false}, About::Set, "may be incomplete"},
      {"a run in progress",
       {true, Entry::File, Entry::None, false},
       About::Fresh,
       "lock file: another conversion is running, or one was stopped before it finished and "
       "left 123.SET as it was; if none is running, delete 123SET.NEW and run PROG again"},
      {"converted, old one left",
       {true, Entry::None, Entry::File, false},
       About::Old,
       "stopped after 123.SET was converted"},
      {"both",
       {true, Entry::File, Entry::File, false},
       About::FreshAndOld,
       "delete both, or rename the one you want to 123.SET"},
      {"an older lock",
       {true, Entry::None, Entry::None, true},
       About::OlderLock,
       "lock file of an older trelvan: another conversion is running"},
      {"a directory for the new file",
       {true, Entry::Directory, Entry::None, false},
       About::Set,
       "a directory named 123SET.NEW is in the way"},
      {"a directory for the old file",
       {true, Entry::None, Entry::Directory, false},
       About::Set,
       "a directory named 123SET.OLD is in the way"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core::TextBuffer<400> words;
    EXPECT_EQ(core::leftoverRefusal(words, c.beside, "PROG"), c.about);
    const std::string said(words.data(), words.size());
    EXPECT_NE(said.find(c.words), std::string::npos) << said;
    EXPECT_EQ(said.empty(), c.about == About::None);
  }
}

}  // namespace
