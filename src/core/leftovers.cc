// SPDX-License-Identifier: MIT
#include "core/leftovers.h"

#include "core/names.h"
#include "core/report.h"

namespace core {
namespace {

void again(Sink& out, const char* program) {
  out.put("run ");
  out.put(program);
  out.put(" again");
}

bool canGo(Content content) {
  return content == Content::Empty || content == Content::Copy || content == Content::Incomplete;
}

bool whole(Content content) {
  return content == Content::Drivers || content == Content::Converted;
}

// Without 123.SET, only what may stand in for it counts.
bool counts(const Leftover& file, bool set) {
  return file.entry == Entry::File && (set || file.role != Role::OlderLock);
}

// What the advice does with a file.
enum class Step : unsigned char { Rename, Move, Delete };

bool takes(Step step, const Leftover& file, bool set) {
  const Content content = contentOf(file);
  if (step == Step::Delete) return canGo(content);
  if (step == Step::Rename) return !set && whole(content);
  return !canGo(content) && (set || !whole(content));
}

// Puts the names of the files that `step` takes, "A", "A and B", "A, B and
// C", into `out` unless it is null; returns how many there are.
int names(Sink* out, const Beside& b, Step step) {
  const bool set = b.set != nullptr;
  int total = 0;
  for (int i = 0; i < b.count; ++i)
    total += counts(b.files[i], set) && takes(step, b.files[i], set);
  if (out == nullptr) return total;
  int put = 0;
  for (int i = 0; i < b.count; ++i) {
    const Leftover& file = b.files[i];
    if (!counts(file, set) || !takes(step, file, set)) continue;
    if (put > 0) out->put(put + 1 == total ? " and " : ", ");
    out->put(file.name);
    ++put;
  }
  return total;
}

// "123SET.NEW is empty".
void whatItHolds(Sink& out, const Leftover& file) {
  out.put(file.name);
  switch (contentOf(file)) {
    case Content::Unreadable:
      out.put(" cannot be read");
      return;
    case Content::Empty:
      out.put(" is empty");
      return;
    case Content::Copy:
      out.put(" is a partial copy of ");
      out.put(file.copyOf);
      return;
    case Content::Incomplete:
      out.put(" is incomplete: it ends before the drivers do");
      return;
    case Content::Drivers:
      out.put(" holds the 80-column drivers");
      return;
    case Content::Converted:
      out.put(" is converted to ");
      fitName(out, file.assessment.fit, false);
      return;
    case Content::Directory:
    case Content::Other:
      break;
  }
  out.put(" is not a 123.SET");
}

}  // namespace

Content contentOf(const Leftover& file) {
  if (file.entry == Entry::Directory) return Content::Directory;
  if (!file.readable) return Content::Unreadable;
  if (file.size == 0) return Content::Empty;
  if (file.copyOf != nullptr) return Content::Copy;
  const patch::Assessment& a = file.assessment;
  if (a.missing == 0 && a.verdict == patch::Verdict::Ready) return Content::Drivers;
  if (a.missing == 0 && a.verdict == patch::Verdict::Converted) return Content::Converted;
  if (a.missing != 0 && a.verdict != patch::Verdict::NoDrivers && file.size < patch::kImageSize) {
    return Content::Incomplete;
  }
  return Content::Other;
}

const char* leftoverRefusal(Sink& out, const Beside& b, const char* program) {
  const bool set = b.set != nullptr;
  const char* about = set ? b.set : kSetFileName;
  int files = 0;
  const Leftover* one = nullptr;
  bool fresh = false, old = false;
  for (int i = 0; i < b.count; ++i) {
    const Leftover& file = b.files[i];
    if (set && file.entry == Entry::Directory && file.role != Role::OlderLock) {
      out.put("a directory named ");
      out.put(file.name);
      out.put(" is in the way; move it away or rename it, then ");
      again(out, program);
      return about;
    }
    if (!counts(file, set)) continue;
    ++files;
    one = &file;
    (file.role == Role::Old ? old : fresh) = true;
  }
  if (files == 0) return nullptr;

  if (!set) {
    out.put("missing");
    if (fresh && old) out.put(": a conversion was stopped halfway");
  } else if (files > 1) {
    out.put("left by stopped conversions");
  } else if (old) {
    out.put("left by a conversion that was stopped after 123.SET was converted");
  } else {
    out.put(one->role == Role::OlderLock ? "lock file of an older trelvan: " : "lock file: ");
    out.put(
        "another conversion is running, or one was stopped before it finished and left "
        "123.SET as it was");
  }
  for (int i = 0; i < b.count; ++i) {
    if (!counts(b.files[i], set)) continue;
    out.put("; ");
    whatItHolds(out, b.files[i]);
  }

  out.put("; ");
  // A lock may be a running conversion's.
  if (set && fresh) out.put("if none is running, ");
  bool more = false;
  if (!set) {
    const int wholes = names(nullptr, b, Step::Rename);
    if (wholes == 1) {
      out.put("rename ");
      names(&out, b, Step::Rename);
      out.put(" to 123.SET");
    } else if (wholes > 1) {
      out.put("rename the one you want to 123.SET and move the rest out of the folder");
    } else {
      out.put("install 123.SET again with LOTUS INSTALL");
    }
    more = true;
  }
  for (const Step step : {Step::Move, Step::Delete}) {
    if (names(nullptr, b, step) == 0) continue;
    if (more) out.put(", ");
    out.put(step == Step::Move ? "move " : "delete ");
    names(&out, b, step);
    if (step == Step::Move) out.put(" out of the folder");
    more = true;
  }
  out.put(" and ");
  again(out, program);
  return set && files == 1 ? one->name : about;
}

void cannotChange(Sink& out, bool undo) {
  out.put(undo ? "so it cannot be turned back" : "so it cannot be converted");
}

void readOnly(Sink& out, bool undo) {
  out.put("read-only, ");
  cannotChange(out, undo);
}

}  // namespace core
