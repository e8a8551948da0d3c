// SPDX-License-Identifier: MIT
// What a program says when the folder does not hold what its store made:
// another program changed the new file or 123.SET while it wrote them, or
// DOS and the folder's listing disagree. A program reads 123.SET back before
// it says that it converted or turned back a file; these are the words for
// what it found instead.
#ifndef TRELVAN_CORE_STORE_H_
#define TRELVAN_CORE_STORE_H_

#include "core/sink.h"

namespace core {

// "another program changed 123.SET while trelvan wrote it; trelvan --check
// shows what it holds now". With `placed` false it was 123SET.NEW that
// changed, before it took 123.SET's place, and 123.SET was left as it was.
// `program` names the program as its words spell it, `check` is the command
// that reports on the file ("trelvan --check", "TRELVAN /C").
void changedMeanwhile(Sink& out, bool placed, const char* program, const char* check);

// TRELVAN.EXE's refusals where DOS and the folder's listing disagree; each
// leaves every file as it was.
// About 123SET.NEW: DOS says it exists, but the listing does not show it.
inline constexpr char kStaleListingText[] =
    "DOS says this file exists, but the folder's listing does not show it: the listing is out "
    "of date, as DOSBox's is when a program on the host changes the folder; 123.SET is "
    "unchanged; in DOSBox type RESCAN, then TRELVAN /C shows what the folder holds";
// About 123.SET: two files answer to its name, as in a host folder with
// 123.SET and 123.set.
inline constexpr char kTwoSpellingsText[] =
    "more than one file here has this name (on the host, in different letter cases); keep "
    "one of them, then run TRELVAN again";

// A rename DOS refused on the way to replacing 123.SET: "cannot rename it
// to 123SET.OLD: another program may be using the folder, ...", with the
// likely causes in place of DOS's reason (which may be "file not found").
void renameRefused(Sink& out, const char* to);

}  // namespace core

#endif  // TRELVAN_CORE_STORE_H_
