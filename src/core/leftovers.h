// SPDX-License-Identifier: MIT
// What a conversion that is running, or one that was stopped, leaves
// beside 123.SET, what each such file holds, and the words with which
// every program refuses to convert beside them or notes them in a check.
//
// A program reads each file it finds (its size and first 32,768 bytes,
// surveyed as 123.SET is) and tells whether its bytes are all at the start
// of another file there; the core decides what the file holds and what the
// user may do with it. Advice never deletes a file that holds the whole
// 80-column drivers, a whole converted file or anything the core cannot
// name: those are moved out of the folder or renamed to 123.SET. Only an
// empty file, a partial copy of another file there, or one that ends
// before the drivers do can go.
//
//   what it holds        beside 123.SET        without 123.SET
//   empty                delete it             delete it
//   a partial copy       delete it             delete it
//   incomplete           delete it             delete it
//   80-column drivers    move it out           rename it to 123.SET or move it out
//   converted            move it out           rename it to 123.SET or move it out
//   not a 123.SET        move it out           move it out
//   cannot be read       move it out           move it out
//   a directory          move it out           not in the way
//
// Beside 123.SET the advice is for when no conversion is running, as
// 123SET.NEW is also a running one's lock; without it and without a whole
// file to rename, 123.SET is to be installed again. A 123.SET that holds no
// whole file beside a leftover that does is told as a leftover is, with
// "nothing is lost" where it can go, and the whole leftovers are offered
// in its place as without 123.SET: a truncated 123.SET beside its
// original never leaves the user to find that out on the next run.
#ifndef TRELVAN_CORE_LEFTOVERS_H_
#define TRELVAN_CORE_LEFTOVERS_H_

#include "core/sink.h"
#include "engine/survey.h"

namespace core {

// File first, and every default of a Leftover zero: TRELVAN.EXE clears one
// without a copy of it in the program.
enum class Entry : unsigned char { File, Directory, None };

// One entry beside 123.SET of a run's name (123SET.NEW, the new file and
// lock; 123SET.OLD, the old 123.SET that TRELVAN.EXE moves aside; an older
// trelvan's lock, 123.SET.lock), or 123.SET itself, as its program found
// it.
struct Leftover {
  Entry entry = Entry::File;
  const char* name = nullptr;  // as messages name it: as it is spelled on disk
  bool readable = false;       // its size and first bytes were read
  unsigned long size = 0;
  engine::Assessment assessment{};  // of its first bytes, once read
  // A longer file there that starts with all of this one's bytes (123.SET
  // or another leftover), as messages name it; null when none does.
  const char* copyOf = nullptr;
};

// What a leftover holds, as its words say it.
enum class Content : unsigned char {
  Directory,
  Unreadable,
  Empty,
  Copy,        // of the start of another file there
  Incomplete,  // some places found, and it ends before the image does
  Drivers,     // the whole 80-column drivers
  Converted,   // every place converted
  Other,       // not a 123.SET
};
Content contentOf(const Leftover& file);

// What the folder of 123.SET holds of a run.
struct Beside {
  // 123.SET as found and read as a leftover is (a partial copy of a
  // leftover, if so); null without one. One that was not read is never
  // advised on.
  const Leftover* set = nullptr;
  const Leftover* files = nullptr;
  int count = 0;
};

// What stops a conversion beside these, with its reason put into `reason`:
// the entries of a run's names that are there, each named, said what it
// holds and what to do with it. Returns the name the refusal is about,
// 123.SET's, or null, putting nothing, when nothing stops it. Without
// 123.SET, only files count (a program looks for an older trelvan's lock
// only beside 123.SET), and the words say what they hold of it. Where
// 123.SET holds no whole file and a leftover does, 123.SET is said what it
// holds and what to do with it first, and a whole leftover may take its
// name. `runAgain` ends the words: "then run trelvan again", as the
// program is called.
const char* leftoverRefusal(Sink& reason, const Beside& beside, const char* runAgain);

// The reason of a refusal to convert where `count` entries of a folder
// (`files`, read as leftovers are) are each named 123.SET in another
// letter case: what each holds, that those that can go are to be deleted,
// and that only one of the rest is to be kept.
void sameName(Sink& reason, const Leftover* files, int count, const char* runAgain);

// Why a file that cannot be written is not changed: "so it cannot be
// converted", or "... turned back" (`undo`).
void cannotChange(Sink& reason, bool undo);

// The reason of a refusal to change a read-only 123.SET: "read-only, so it
// cannot be converted" or "... turned back".
void readOnly(Sink& reason, bool undo);

}  // namespace core

#endif  // TRELVAN_CORE_LEFTOVERS_H_
