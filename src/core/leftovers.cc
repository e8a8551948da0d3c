// SPDX-License-Identifier: MIT
#include "core/leftovers.h"

#include "core/names.h"

namespace core {
namespace {

void again(Sink& out, const char* program) {
  out.put("run ");
  out.put(program);
  out.put(" again");
}

}  // namespace

const char* nameOf(About about) {
  switch (about) {
    case About::Fresh:
      return kNewFileName;
    case About::Old:
      return kOldFileName;
    case About::FreshAndOld:
      return "123SET.OLD and 123SET.NEW";
    case About::OlderLock:
      return "123.SET.lock";
    case About::None:
    case About::Set:
      break;
  }
  return kSetFileName;
}

About leftoverRefusal(Sink& out, const Beside& b, const char* program) {
  const bool fresh = b.fresh == Entry::File;
  const bool old = b.old == Entry::File;
  if (!b.set) {
    if (fresh && old) {
      out.put(
          "missing: a conversion was stopped halfway; 123SET.OLD holds 123.SET as it was "
          "and 123SET.NEW the converted one; rename the one you want to 123.SET and delete "
          "the other");
    } else if (old) {
      out.put(
          "missing: 123SET.OLD holds 123.SET as it was before a conversion that was "
          "stopped; rename 123SET.OLD to 123.SET and ");
      again(out, program);
    } else if (fresh) {
      out.put(
          "missing; 123SET.NEW, left by a stopped conversion, may be incomplete: delete it, "
          "install 123.SET again with LOTUS INSTALL and ");
      again(out, program);
    } else {
      return About::None;
    }
    return About::Set;
  }
  if (b.fresh == Entry::Directory || b.old == Entry::Directory) {
    out.put("a directory named ");
    out.put(b.fresh == Entry::Directory ? kNewFileName : kOldFileName);
    out.put(" is in the way; move it away or rename it, then ");
    again(out, program);
    return About::Set;
  }
  if (fresh && old) {
    out.put(
        "left by stopped conversions: 123SET.OLD holds an older 123.SET, 123SET.NEW one "
        "that may be incomplete; delete both, or rename the one you want to 123.SET, then ");
    again(out, program);
    return About::FreshAndOld;
  }
  if (old) {
    out.put(
        "left by a conversion that was stopped after 123.SET was converted; it holds 123.SET "
        "as it was before; delete it or move it away, then ");
    again(out, program);
    return About::Old;
  }
  if (!fresh && !b.olderLock) return About::None;
  // 123SET.NEW, or else an older trelvan's lock.
  out.put(fresh ? "lock file: " : "lock file of an older trelvan: ");
  out.put(
      "another conversion is running, or one was stopped before it finished and left "
      "123.SET as it was; if none is running, delete ");
  out.put(fresh ? kNewFileName : "it");
  out.put(" and ");
  again(out, program);
  return fresh ? About::Fresh : About::OlderLock;
}

void cannotChange(Sink& out, bool undo) {
  out.put(undo ? "so it cannot be turned back" : "so it cannot be converted");
}

void readOnly(Sink& out, bool undo) {
  out.put("read-only, ");
  cannotChange(out, undo);
}

}  // namespace core
