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

// TRELVAN.EXE's refusals where DOS and the folder's listing disagree.
// About 123SET.NEW: DOS finds it, but the listing does not show it; every
// file is left as it was, and the program says that 123.SET is unchanged.
inline constexpr char kStaleListingText[] =
    "the folder's listing does not show it, but DOS finds it: the listing is stale (in DOSBox "
    "type RESCAN)";
// About 123.SET: two files answer to its name (123.SET and 123.set in a
// host folder).
inline constexpr char kTwoSpellingsText[] =
    "two files have this name, in other letter cases on the host; keep one, then run TRELVAN "
    "again";
// About a file that DOS would not rename on the way to replacing 123.SET:
// the likely causes, in place of DOS's reason (which may be "file not
// found").
inline constexpr char kRenameRefusedText[] =
    "cannot rename it: another program may use the folder, or its listing is stale (in DOSBox "
    "type RESCAN); TRELVAN /C tells what is there";

}  // namespace core

#endif  // TRELVAN_CORE_STORE_H_
