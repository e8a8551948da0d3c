// SPDX-License-Identifier: MIT
// The web page's engine: the shared core compiled to WebAssembly. The
// page's script puts 123.SET's first bytes into the image, calls these
// functions and reads back the image and the text they render. Nothing
// here needs a C library or the page: the page keeps the file, the keys
// and the screen.
#include <cstddef>
#include <cstdint>

#include "core/dialogue.h"
#include "core/report.h"
#include "core/sink.h"
#include "core/status.h"
#include "engine/patch.h"
#include "engine/survey.h"

namespace {

constexpr char kShown[] = "123.SET";
// How the page turns a converted file back.
constexpr char kUndoAdvice[] = "turn it back with \"Turn back to 80 columns\" first";

std::uint8_t image[patch::kImageSize];
// What the last call had to say: a report, or a message.
char text[16384];
core::Sink out(text, sizeof text);
bool empty = false;

patch::Image view() {
  return patch::Image(image, patch::kImageSize);
}

// Starts the text anew.
core::Sink& fresh() {
  out.clear();
  return out;
}

// A message, "123.SET: reason", as the host program words it.
core::Sink& message() {
  core::Sink& s = fresh();
  s.put(kShown);
  s.put(": ");
  return s;
}

// Turns the image back or converts it to `format`, leaving the report.
patch::PatchReport change(int format, int& turnedBackFrom) {
  turnedBackFrom = 0;
  if (format != 0) return patch::applyPatchSet(view(), format);
  const patch::UndoChoice choice = patch::undoImage(view());
  if (choice.format == 0) {
    core::undoRefusal(message(), choice);
    return {};
  }
  turnedBackFrom = choice.format;
  return choice.report;
}

}  // namespace

extern "C" {

// Where the page puts the file's first bytes (up to 32,768).
[[clang::export_name("image")]] std::uint8_t* imageBytes() {
  return image;
}
[[clang::export_name("text")]] const char* textBytes() {
  return text;
}
[[clang::export_name("textLength")]] std::size_t textLength() {
  return out.size();
}

// The dialogue's fixed texts, by number: 0 checklist, 1 menu, 2 success.
[[clang::export_name("dialogueText")]] std::size_t dialogueText(int which) {
  core::Sink& s = fresh();
  if (which == 0) s.put(core::kChecklistText, core::shownLength(core::kChecklistText));
  if (which == 1) s.put(core::kMenuText, core::shownLength(core::kMenuText));
  if (which == 2) s.put(core::kSuccessText, core::shownLength(core::kSuccessText));
  return s.size();
}

// The menu's words for a format.
[[clang::export_name("menuLine")]] std::size_t menuLine(int format) {
  core::menuLine(fresh(), format);
  return out.size();
}

// The key rule: the format a key's code chooses, or 0.
[[clang::export_name("formatOfKey")]] int formatOfKey(int code) {
  return core::formatOfKey(static_cast<unsigned char>(code));
}

// The page has put `length` bytes of the file (at most the image's size)
// into the image; the rest is made zero, as for a shorter file.
[[clang::export_name("loaded")]] void loaded(std::size_t length, bool fileEmpty) {
  for (std::size_t i = length; i < patch::kImageSize; ++i) image[i] = 0;
  empty = fileEmpty;
}

// --check's report on the image, and the verdict as a number: 0 ready, 1
// converted, 2 mixed, 3 no drivers, 4 empty.
[[clang::export_name("check")]] int check() {
  core::CheckFacts facts;
  facts.survey = patch::surveyImage(view());
  facts.empty = empty;
  core::checkReport(fresh(), kShown, facts);
  if (empty) return 4;
  switch (patch::assess(facts.survey).verdict) {
    case patch::Verdict::Ready:
      return 0;
    case patch::Verdict::Converted:
      return 1;
    case patch::Verdict::Mixed:
      return 2;
    case patch::Verdict::NoDrivers:
      break;
  }
  return 3;
}

// Converts the image to `format` (1 to 6), or turns it back (0), with the
// host program's statuses and words: 0 changed, the image holds the new
// bytes and the text says so (a warning about missing places first); 3
// nothing to change, the image as it was and the text says why. With
// `preview`, the image stays as it was and the text is --dry-run's report.
[[clang::export_name("change")]] int changeImage(int format, bool preview) {
  int from = 0;
  const patch::PatchReport report = change(format, from);
  if (format == 0 && from == 0) return core::kExitNothing;
  const int shownFormat = format != 0 ? format : from;
  const core::Change what = format != 0 ? core::Change::Convert : core::Change::Undo;
  const bool changed = patch::changedAnything(view(), report);
  if (preview) {
    core::changeReport(fresh(), kShown, what, shownFormat, view(), report, false);
    patch::undoRun(view(), report);
    return changed ? core::kExitDone : core::kExitNothing;
  }
  if (!changed) {
    if (what == core::Change::Undo) {
      message().put("nothing to undo: no converted place was found");
    } else {
      // Nothing changed: the image is as the file holds it.
      const patch::Assessment a = patch::assess(patch::surveyImage(view()));
      core::nothingToConvert(message(), empty, a, kUndoAdvice);
    }
    return core::kExitNothing;
  }
  core::Sink& s = fresh();
  if (const unsigned missing = patch::missingPlaces(report);
      missing != 0 && what == core::Change::Convert) {
    s.put(kShown);
    s.put(": ");
    core::missingWarning(s, missing);
    s.put('\n');
  }
  if (what == core::Change::Convert) {
    s.put(core::kSuccessText, core::shownLength(core::kSuccessText));
  } else {
    core::turnedBack(s, kShown, shownFormat);
  }
  return core::kExitDone;
}

}  // extern "C"
