// SPDX-License-Identifier: MIT
// What a conversion that is running, or one that was stopped, leaves
// beside 123.SET, and the words with which every program refuses to
// convert beside it or notes it in a check.
#ifndef TRELVAN_CORE_LEFTOVERS_H_
#define TRELVAN_CORE_LEFTOVERS_H_

#include "core/sink.h"

namespace core {

enum class Entry : unsigned char { None, File, Directory };

// What the folder of 123.SET holds besides it.
struct Beside {
  bool set = true;            // 123.SET itself
  Entry fresh = Entry::None;  // 123SET.NEW
  Entry old = Entry::None;    // 123SET.OLD
  bool olderLock = false;     // 123.SET.lock, the lock file of an older trelvan
};

// The file a refusal is about.
enum class About : unsigned char { None, Set, Fresh, Old, FreshAndOld, OlderLock };

// The name of what a refusal is about ("123SET.NEW", "123SET.OLD and
// 123SET.NEW"); for OlderLock and Set the program names the file as found.
const char* nameOf(About about);

// What stops a conversion beside these, with its reason put into `reason`:
// files left by a run (or the run itself), or a directory in the way.
// Returns About::None, putting nothing, when nothing does. Without 123.SET,
// only what the leftovers hold of it is said. `program` is the name that
// "run ... again" gives.
About leftoverRefusal(Sink& reason, const Beside& beside, const char* program);

// Why a file that cannot be written is not changed: "so it cannot be
// converted", or "... turned back" (`undo`).
void cannotChange(Sink& reason, bool undo);

// The reason of a refusal to change a read-only 123.SET: "read-only, so it
// cannot be converted" or "... turned back".
void readOnly(Sink& reason, bool undo);

}  // namespace core

#endif  // TRELVAN_CORE_LEFTOVERS_H_
