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

// "123SET.NEW is empty, delete it": what the file holds, and what to do
// with it beside 123.SET (`set`) or without it.
// Kept apart: inlined, it is larger in TRELVAN.EXE.
[[gnu::noinline]] void whatItHolds(Sink& out, const Leftover& file, bool set) {
  const Content content = contentOf(file);
  out.put(file.name);
  out.put(kContentWords[static_cast<unsigned char>(content)]);
  if (content == Content::Copy) out.put(file.copyOf);
  if (content == Content::Converted) fitName(out, file.assessment.fit, false);
  // "move it ..." is the end of kRename.
  static constexpr char kRename[] = "rename it to 123.SET or move it out of the folder";
  out.put(", ");
  out.put(canGo(content)           ? "delete it"
          : !set && whole(content) ? kRename
                                   : kRename + sizeof "rename it to 123.SET or " - 1);
}

}  // namespace

Content contentOf(const Leftover& file) {
  if (file.entry == Entry::Directory) return Content::Directory;
  if (!file.readable) return Content::Unreadable;
  if (file.size == 0) return Content::Empty;
  if (file.copyOf != nullptr) return Content::Copy;
  const patch::Assessment& a = file.assessment;
  if (a.missing == 0) {
    if (a.verdict == patch::Verdict::Ready) return Content::Drivers;
    if (a.verdict == patch::Verdict::Converted) return Content::Converted;
    return Content::Other;
  }
  // Some places found, and the file ends before the image does.
  return a.verdict != patch::Verdict::NoDrivers && file.size < patch::kImageSize
             ? Content::Incomplete
             : Content::Other;
}

const char* leftoverRefusal(Sink& out, const Beside& b, const char* program) {
  const bool set = b.set != nullptr;
  int files = 0;
  bool wholeOne = false;
  for (int i = 0; i < b.count; ++i) {
    const Leftover& file = b.files[i];
    if (!counts(file, set)) continue;
    out.put(files++ != 0 ? "; "
            : set        ? "a conversion is running or was stopped; if none is running: "
                         : "missing; ");
    whatItHolds(out, file, set);
    wholeOne = wholeOne || whole(contentOf(file));
  }
  if (files == 0) return nullptr;
  out.put(!set && !wholeOne ? "; install 123.SET again with LOTUS INSTALL, then run "
                            : "; then run ");
  out.put(program);
  out.put(" again");
  return set ? b.set : kSetFileName;
}

void cannotChange(Sink& out, bool undo) {
  out.put(undo ? "so it cannot be turned back" : "so it cannot be converted");
}

void readOnly(Sink& out, bool undo) {
  out.put("read-only, ");
  cannotChange(out, undo);
}

}  // namespace core
