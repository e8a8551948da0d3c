// SPDX-License-Identifier: MIT
#include "core/leftovers.h"

#include "core/names.h"
#include "core/report.h"

namespace core {
namespace {

bool canGo(Content content) {
  return content == Content::Empty || content == Content::Copy || content == Content::Incomplete;
}

bool whole(Content content) {
  return content == Content::Drivers || content == Content::Converted;
}

// Without 123.SET, only a file that may stand in for it counts.
bool counts(const Leftover& file, bool set) {
  return set || file.entry == Entry::File;
}

// What each content is called, after the file's name.
constexpr const char* kContentWords[] = {
    " is a directory",               // Directory
    " cannot be read",               // Unreadable
    " is empty",                     // Empty
    " is a partial copy of ",        // Copy
    " is incomplete",                // Incomplete
    " holds the 80-column drivers",  // Drivers
    " is converted to ",             // Converted
    " is not a 123.SET",             // Other
};

// "123SET.NEW is empty": the file's name and what it holds.
// Kept apart: inlined, it is larger in TRELVAN.EXE.
[[gnu::noinline]] Content holds(Sink& out, const Leftover& file) {
  const Content content = contentOf(file);
  out.put(file.name);
  out.put(kContentWords[static_cast<unsigned char>(content)]);
  if (content == Content::Copy) out.put(file.copyOf);
  if (content == Content::Converted) fitName(out, file.assessment.fit, false);
  return content;
}

// What the words advise for a file that is not to be deleted.
enum class Advice : unsigned char {
  MoveOut,  // beside a whole 123.SET
  Rename,   // a whole file may take the name of a missing or empty 123.SET
  GiveWay,  // 123.SET itself, which a whole leftover is to replace
};

// "123SET.NEW is empty, delete it; ": what the file holds, and what to do
// with it.
[[gnu::noinline]] void whatItHolds(Sink& out, const Leftover& file, Advice advice) {
  const Content content = holds(out, file);
  // "move it ..." is the end of kRename.
  static constexpr char kRename[] = "rename it to 123.SET or move it out of the folder; ";
  out.put(", ");
  out.put(!canGo(content)             ? advice == Advice::Rename && whole(content)
                                            ? kRename
                                            : kRename + sizeof "rename it to 123.SET or " - 1
          : advice == Advice::GiveWay ? "delete it (nothing is lost); "
                                      : "delete it; ");
}

}  // namespace

Content contentOf(const Leftover& file) {
  if (file.entry == Entry::Directory) return Content::Directory;
  if (!file.readable) return Content::Unreadable;
  if (file.size == 0) return Content::Empty;
  if (file.copyOf != nullptr) return Content::Copy;
  const engine::Assessment& a = file.assessment;
  if (a.missing == 0) {
    if (a.verdict == engine::Verdict::Ready) return Content::Drivers;
    if (a.verdict == engine::Verdict::Converted) return Content::Converted;
    return Content::Other;
  }
  // Some places found, and the file ends before the image does.
  return a.verdict != engine::Verdict::NoDrivers && file.size < engine::kImageSize
             ? Content::Incomplete
             : Content::Other;
}

const char* leftoverRefusal(Sink& out, const Beside& b, const char* runAgain) {
  const Leftover* set = b.set;
  bool counted = false, wholeOne = false;
  for (int i = 0; i < b.count; ++i) {
    counted |= counts(b.files[i], set != nullptr);
    wholeOne |= whole(contentOf(b.files[i]));
  }
  if (!counted) return nullptr;
  // 123.SET that holds no whole file, where a leftover holds one, gives way
  // to it. One that could not be read is kept as it is.
  Advice advice = Advice::Rename;
  const char* start = "missing; ";
  if (set != nullptr) {
    advice = Advice::MoveOut;
    start = "a conversion is running or was stopped; if none is running: ";
  }
  out.put(start);
  if (wholeOne && advice == Advice::MoveOut) {
    const Content content = contentOf(*set);
    if (content != Content::Unreadable && !whole(content)) {
      whatItHolds(out, *set, Advice::GiveWay);
      advice = Advice::Rename;
    }
  }
  for (int i = 0; i < b.count; ++i) {
    if (counts(b.files[i], set != nullptr)) whatItHolds(out, b.files[i], advice);
  }
  if (set == nullptr && !wholeOne) out.put("install 123.SET again with LOTUS INSTALL, ");
  out.put(runAgain);
  return set != nullptr ? set->name : kSetFileName;
}

void sameName(Sink& out, const Leftover* files, int count, const char* runAgain) {
  out.put("more than one file in the folder has this name in some letter case: ");
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (i != 0) out.put("; ");
    if (canGo(holds(out, files[i]))) {
      out.put(", delete it");
    } else {
      ++kept;
    }
  }
  out.put(kept > 1    ? "; keep one of them and move the others out of the folder, "
          : kept == 1 ? "; "
                      : "; install 123.SET again with LOTUS INSTALL, ");
  out.put(runAgain);
}

void cannotChange(Sink& out, bool undo) {
  out.put(undo ? "so it cannot be turned back" : "so it cannot be converted");
}

void readOnly(Sink& out, bool undo) {
  out.put("read-only, ");
  cannotChange(out, undo);
}

}  // namespace core
