// SPDX-License-Identifier: MIT
// The web page's engine: the core compiled to WebAssembly, with no
// imports. The page puts 123.SET's first bytes into the image, calls these
// functions and reads back the image, the numbers and the texts they
// leave. The page keeps the file, the keys and the screen, and decodes
// none of these texts: each has a function of its own.
//
// The contract, by export:
//   imageSize, placeCount, formatCount  the core's numbers
//   image                   where the page puts the file's first bytes
//   loaded(length, empty)   the page has put `length` bytes there
//   check()                 the report on the image into text, but for its
//                           verdict line, which goes into verdict;
//                           mayTurnBack() after it
//   change(format, preview) format 1 to 8, or 0 to turn back: the exit
//                           status; with store() the image holds the new
//                           bytes and text the result, else the image is
//                           as loaded; warning and refusal apart
//   setWidth(columns)       the reports' lines fit this many columns (the
//                           box's width; at most 79, the programs')
//   input                   where the page puts a field's text as UTF-8:
//                           the end of the module's own memory, which the
//                           page grows to hold the text twice over and 1 KB
//   readMode(length), readRows(length)
//                           that text as a mode or rows, or -1 with the
//                           refusal that says what is allowed (it quotes
//                           the text whole)
//   changeTo(mode, rows, preview)
//                           as change, for a mode by number
//   dialogueStart, dialogueKey(code, withCharacter), dialogueWaiting,
//   dialogueFormat          the dialogue; its prompt into text
//   menuLine(format)        the menu's words for a format into text
//   formatShows(format)     where the format's mode shows right, into text
//   nextStep(format, mode, rows)
//                           what to do in the emulator once 123.SET is
//                           converted for a format, or with format 0 for
//                           that mode and rows, into text
//   fileName()              the file's name, "123.SET", into text
//   readBack(found, size, expected)
//                           the file saved over 123.SET read back and not
//                           the new one: found 0 when it could not be read,
//                           1 when its size was `size`, not `expected`, 2
//                           when its first bytes differ; the image holds
//                           its first bytes unless found is 0. The words
//                           go into refusal
// Each text is read as text()/textLength(), verdict()/verdictLength(),
// warning()/warningLength(), refusal()/refusalLength().
#include <cstddef>
#include <cstdint>

#include "core/dialogue.h"
#include "core/display.h"
#include "core/flow.h"
#include "core/options.h"
#include "core/report.h"
#include "core/saved.h"
#include "core/sink.h"
#include "engine/patch.h"

// Where the module's memory ends as the linker laid it out: the page's
// texts go from here.
extern "C" unsigned char __heap_base;

namespace web {
namespace {

std::uint8_t image[engine::kImageSize];
bool empty = false;

// The texts the last call left.
char textBytes[16384];
core::Sink text(textBytes, sizeof textBytes);
char verdictBytes[256];
core::Sink verdict(verdictBytes, sizeof verdictBytes);
char warningBytes[512];
core::Sink warning(warningBytes, sizeof warningBytes);
char refusalBytes[512];
core::Sink refusal(refusalBytes, sizeof refusalBytes);

// A field's refusal, which quotes its text whatever its length: it is put
// after the text, in the memory the page grew for it.
const char* valueRefusal = nullptr;
std::size_t valueRefusalLength = 0;

core::Dialogue dialogue;
core::Outcome outcome;

engine::Image view() {
  return engine::Image(image, engine::kImageSize);
}

// Starts a text anew.
core::Sink& fresh(core::Sink& sink) {
  if (&sink == &refusal) valueRefusal = nullptr;
  sink.clear();
  return sink;
}

// The page's voice: messages as "123.SET: reason", the warning apart from
// a refusal.
core::Voice voice() {
  core::Voice v;
  v.undoAdvice = "turn it back with \"Turn back to 80 columns\" first";
  v.begin = [](void*, core::Said kind) -> core::Sink& {
    core::Sink& s = kind == core::Said::Warning ? warning : refusal;
    s.put(core::kSetFileName);
    s.put(": ");
    return s;
  };
  v.end = [](void*) {};
  return v;
}

}  // namespace

extern "C" {

[[clang::export_name("imageSize")]] std::size_t imageSize() {
  return engine::kImageSize;
}
[[clang::export_name("placeCount")]] int placeCount() {
  return engine::kSlotCount;
}
[[clang::export_name("formatCount")]] int formatCount() {
  return engine::kFormatCount;
}
[[clang::export_name("image")]] std::uint8_t* imageBytes() {
  return image;
}

[[clang::export_name("text")]] const char* textData() {
  return text.data();
}
[[clang::export_name("textLength")]] std::size_t textLength() {
  return text.size();
}
[[clang::export_name("verdict")]] const char* verdictData() {
  return verdict.data();
}
[[clang::export_name("verdictLength")]] std::size_t verdictLength() {
  return verdict.size();
}
[[clang::export_name("warning")]] const char* warningData() {
  return warning.data();
}
[[clang::export_name("warningLength")]] std::size_t warningLength() {
  return warning.size();
}
[[clang::export_name("refusal")]] const char* refusalData() {
  return valueRefusal != nullptr ? valueRefusal : refusal.data();
}
[[clang::export_name("refusalLength")]] std::size_t refusalLength() {
  return valueRefusal != nullptr ? valueRefusalLength : refusal.size();
}

[[clang::export_name("setWidth")]] void setWidth(std::size_t columns) {
  core::reportColumns = columns < 10 ? 10 : columns < core::kLineWidth ? columns : core::kLineWidth;
}

// The page has put `length` bytes of the file (at most the image's size)
// into the image; the rest is made zero, as for a shorter file.
[[clang::export_name("loaded")]] void loaded(std::size_t length, bool fileEmpty) {
  for (std::size_t i = length; i < engine::kImageSize; ++i) image[i] = 0;
  empty = fileEmpty;
}

// What the image holds: --check's report without its verdict line, which
// goes apart.
[[clang::export_name("check")]] void check() {
  core::CheckFacts facts;
  facts.survey = engine::surveyImage(view());
  facts.empty = empty;
  facts.verdictApart = true;
  core::checkReport(fresh(text), core::kSetFileName, facts);
  core::verdictLine(fresh(verdict), core::kSetFileName, facts);
  outcome = core::Outcome{};
  outcome.holds = core::holdsOf(engine::assess(facts.survey), empty);
}

// After check: the file holds converted places, so turning back is offered.
[[clang::export_name("mayTurnBack")]] bool mayTurnBack() {
  return core::mayTurnBack(outcome.holds);
}

// Runs a conversion for `target`, or turns the image back, with the host
// program's statuses and words. With `preview`, the image stays as it was
// and the text is --dry-run's report.
static int run(core::Task task, engine::Target target, bool preview) {
  core::Request request;
  request.task = task;
  request.target = target;
  request.preview = preview;
  core::Loaded facts;
  facts.empty = empty;
  fresh(warning);
  fresh(refusal);
  const core::Voice v = voice();
  outcome = core::runRequest(view(), request, facts, v, fresh(text));
  if (outcome.store) core::finish(text, v, request, outcome);
  return outcome.status;
}

// Converts the image to `format` (1 to 8), or turns it back (0).
[[clang::export_name("change")]] int change(int format, bool preview) {
  return format != 0 ? run(core::Task::Convert, engine::targetOf(format), preview)
                     : run(core::Task::Undo, {}, preview);
}

// Converts the image for a mode by number, as readMode and readRows gave it.
[[clang::export_name("changeTo")]] int changeTo(int mode, int rows, bool preview) {
  return run(core::Task::Convert,
             {static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(rows)}, preview);
}

[[clang::export_name("input")]] unsigned char* inputBytes() {
  return &__heap_base;
}

// The field's text, `length` bytes of UTF-8 at input, as a mode or rows;
// -1, with the refusal's words, where it is not one. A byte beyond ASCII
// is never a digit, so such a text is refused whole.
static int readValue(core::Switch which, int (*read)(const char*, unsigned), unsigned length) {
  char* typed = reinterpret_cast<char*>(&__heap_base);
  const std::size_t end = __builtin_wasm_memory_size(0) * 65536;
  const auto at = reinterpret_cast<std::size_t>(typed);
  fresh(refusal);
  // A text beyond the memory was never put there: nothing to read.
  if (length > end - at) return -1;
  const int value = read(typed, length);
  if (value >= 0) return value;
  core::Sink words(typed + length, end - at - length);
  core::invalidValue(words, which, typed, length, "", "");
  valueRefusal = words.data();
  valueRefusalLength = words.size();
  return value;
}

[[clang::export_name("readMode")]] int readMode(unsigned length) {
  return readValue(core::kModeSwitch, core::modeFromText, length);
}

[[clang::export_name("readRows")]] int readRows(unsigned length) {
  return readValue(core::kRowsSwitch, core::rowsFromText, length);
}

// True when the last change left the new file's bytes in the image.
[[clang::export_name("store")]] bool store() {
  return outcome.store;
}

// The dialogue. Each call leaves the prompt to show next in text (nothing
// once a format is chosen).
[[clang::export_name("dialogueStart")]] void dialogueStart() {
  dialogue = core::Dialogue{};
  const char* prompt = core::promptOf(dialogue);
  fresh(text).put(prompt, core::shownLengthOf(prompt));
}

// A key: its character code, or withCharacter false for a key that has
// none (a cursor or function key).
[[clang::export_name("dialogueKey")]] void dialogueKey(int code, bool withCharacter) {
  core::feed(dialogue, withCharacter ? core::Input::Key : core::Input::KeyWithoutCharacter,
             static_cast<unsigned char>(code));
  fresh(text);
  if (const char* prompt = core::promptOf(dialogue)) {
    text.put(prompt, core::shownLengthOf(prompt));
  }
}

[[clang::export_name("dialogueWaiting")]] bool dialogueWaiting() {
  return core::promptOf(dialogue) != nullptr;
}

[[clang::export_name("dialogueFormat")]] int dialogueFormat() {
  return dialogue.step == core::Step::Chosen ? dialogue.format : 0;
}

// The name of the file, as messages and the download name it.
[[clang::export_name("fileName")]] void fileName() {
  fresh(text).put(core::kSetFileName);
}

// The file saved over 123.SET, read back, is not the new one.
[[clang::export_name("readBack")]] void readBack(int found, unsigned long size,
                                                 unsigned long expected) {
  core::ReadBackFacts facts;
  facts.found = found == 0   ? core::ReadBack::Unreadable
                : found == 1 ? core::ReadBack::Size
                             : core::ReadBack::Bytes;
  facts.size = size;
  facts.expected = expected;
  core::CheckFacts holds;
  if (found != 0) {
    holds.survey = engine::surveyImage(view());
    holds.empty = size == 0;
    facts.holds = &holds;
  }
  fresh(refusal);
  const core::Voice v = voice();
  core::readBackRefusal(v.begin(nullptr, core::Said::Refusal), facts, v.program,
                        "open it here again to see what it holds, and convert it again");
}

// The menu's words for a format.
[[clang::export_name("menuLine")]] void menuLine(int format) {
  core::menuLine(fresh(text), format);
}

// Where a format shows, from the core's table of displays.
[[clang::export_name("formatShows")]] void formatShows(int format) {
  core::formatShows(fresh(text), format);
}

// What to do next in the emulator, from the same table.
[[clang::export_name("nextStep")]] void nextStep(int format, int mode, int rows) {
  const engine::Target target = format != 0 ? engine::targetOf(format)
                                            : engine::Target{static_cast<std::uint8_t>(mode),
                                                             static_cast<std::uint8_t>(rows)};
  core::nextStep(fresh(text), target);
}

}  // extern "C"

}  // namespace web
