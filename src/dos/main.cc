// SPDX-License-Identifier: MIT
// TRELVAN.EXE, the program for MS-DOS itself: its switches, the dialogue
// through DOS's console, and the conversion, preview, report and turning
// back of 123.SET in the current directory. What it says comes from the
// shared core; this file keeps DOS's own console and command line.
#include <cstdint>

#include "core/dialogue.h"
#include "core/options.h"
#include "core/report.h"
#include "core/sink.h"
#include "core/status.h"
#include "core/wrap.h"
#include "engine/patch.h"
#include "engine/survey.h"
#include "dos/dos.h"
#include "dos/setfile.h"

#ifndef TRELVAN_VERSION
#define TRELVAN_VERSION "unknown"
#endif

namespace {

// The exit statuses, which a batch file sees as ERRORLEVEL, are the host
// program's.
using core::kExitDone;
using core::kExitFailed;
using core::kExitNothing;
using core::kExitUsage;
using setfile::DosFailure;
using setfile::DosIntent;
using setfile::kDosSetName;

constexpr char kHelp[] =
    "TRELVAN " TRELVAN_VERSION
    " converts the IBM Enhanced 80-column screen drivers that LOTUS\n"
    "INSTALL put in 123.SET, in the current directory, to a 132-column format.\n"
    "\n"
    "TRELVAN         asks for a format with a checklist and a menu, then converts\n"
    "TRELVAN /F:n    converts to format n (1 to 6) without asking\n"
    "TRELVAN /U      turns a converted 123.SET back to 80 columns by 25 rows\n"
    "TRELVAN /C      tells what 123.SET holds; changes nothing\n"
    "TRELVAN /N      with the above: shows what would change; writes nothing\n"
    "TRELVAN /T      tries each format's video mode: which show 132 columns here?\n"
    "                (DOSBox: formats 1-3 need machine=svga_et4000; 4-6 none)\n"
    "\n"
    "At the checklist any key goes on. At the menu only 1 to 6 choose; any other\n"
    "key, Alt and function keys too, brings the menu back. Ctrl-C or Ctrl-Break\n"
    "at either prompt stops TRELVAN (ERRORLEVEL 1) before 123.SET is opened.\n"
    "The new 123.SET goes to 123SET.NEW first, then takes the old one's place\n"
    "with its attributes. A read-only 123.SET is refused. To try TRELVAN without\n"
    "LOTUS 123, make a sample 123.SET with trelvan_make_sample (see the README).\n"
    "\n"
    "ERRORLEVEL: 0 done; 1 failed, 123.SET unchanged, the message says why;\n"
    "2 bad switch; 3 nothing to change. Free software under the MIT licence.\n";

// The image: the first 32 KB of 123.SET, half of the program's segment.
std::uint8_t image[patch::kImageSize];

patch::Image view() {
  return patch::Image(image, patch::kImageSize);
}

// The cursor is just after an echoed key, not at the start of a line.
bool afterKey = false;

// Writes to standard output (no context) or standard error, each "\n" as
// CR LF.
void toHandle(void* context, const char* data, std::size_t length) {
  const dos::Handle handle = context == nullptr ? dos::kStandardOutput : dos::kStandardError;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    if (i < length && data[i] != '\n') continue;
    if (i > start) dos::write(handle, data + start, static_cast<std::uint16_t>(i - start));
    if (i < length) dos::write(handle, "\r\n", 2);
    start = i + 1;
  }
}

char outputBuffer[256];

// Standard output, for reports. Flushed before a message and when the
// program ends.
core::Sink standardOutput(outputBuffer, sizeof outputBuffer, toHandle, nullptr);

core::Sink& output() {
  return standardOutput;
}

// The screen is 80 columns wide; a line of exactly 80 would wrap by itself.
constexpr std::size_t kWidth = 79;

// A message for standard error, "TRELVAN: subject: reason: DOS's reason":
// begin() puts its start, then the reason is put, and send() writes it on a
// line of its own, wrapped at word boundaries to fit the screen.
using Message = core::TextBuffer<640>;

[[gnu::noinline]] void begin(Message& message, const char* subject) {
  message.put("TRELVAN: ");
  if (subject != nullptr) {
    message.put(subject);
    message.put(": ");
  }
}

[[gnu::noinline]] void send(Message& message, std::uint16_t error = 0) {
  if (error != 0) {
    message.put(": ");
    if (const char* text = setfile::dosErrorText(error); text != nullptr) {
      message.put(text);
    } else {
      message.put("DOS error ");
      message.number(error);
    }
  }
  output().flush();
  char buffer[128];
  core::Sink err(buffer, sizeof buffer, toHandle, &err);
  if (afterKey) err.put('\n');
  afterKey = false;
  core::wrapLines(err, message.data(), message.size(), kWidth, 2);
}

void complain(const char* subject, const char* reason, std::uint16_t error = 0) {
  Message message;
  begin(message, subject);
  message.put(reason);
  send(message, error);
}

int failed(const DosFailure& f) {
  if (f.noRoom()) {
    Message out;
    begin(out, f.subject);
    core::noRoom(out, f.needed, f.available);
    send(out);
  } else {
    complain(f.subject, f.reason, f.error);
  }
  return kExitFailed;
}

// The switches: /C, /N, /U, /F:n, /T and /?, in either case, apart or
// run together (/N/F:2).
struct Switches {
  unsigned set = 0;
  int format = 0;
  bool help = false;
};

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Says what is wrong with the command line; returns its status.
[[gnu::noinline]] int refuse(const char* before, const char* word, std::uint8_t length,
                             const char* after) {
  Message out;
  begin(out, nullptr);
  out.put(before);
  out.put(word, length);
  out.put(after);
  send(out);
  return kExitUsage;
}

int parseSwitches(Switches& s) {
  std::uint8_t length = 0;
  const char* tail = dos::commandTail(length);
  // The switches' letters, in the order of their bits.
  constexpr char kLetters[] = "FNCUT";
  std::uint8_t at = 0;
  while (at < length) {
    if (isBlank(tail[at])) {
      ++at;
      continue;
    }
    // One switch: from its "/" to the next blank or "/".
    std::uint8_t end = static_cast<std::uint8_t>(at + 1);
    while (end < length && !isBlank(tail[end]) && tail[end] != '/') ++end;
    const char* word = tail + at;
    const auto n = static_cast<std::uint8_t>(end - at);
    at = end;
    const char letter = n >= 2 && word[0] == '/' ? upper(word[1]) : '\0';
    if (n == 2 && letter == '?') {
      s.help = true;
      continue;
    }
    unsigned bit = 0;
    for (int i = 0; kLetters[i] != '\0'; ++i) {
      if (letter == kLetters[i]) bit = 1u << i;
    }
    const bool withFormat = bit == core::kFormatSwitch;
    if (withFormat && n == 4 && word[2] == ':' && patch::isFormat(word[3] - '0')) {
      s.format = word[3] - '0';
    } else if (bit == 0 || withFormat || n != 2) {
      return refuse(withFormat ? "invalid format '" : "unknown switch '", word, n,
                    withFormat ? "': choose /F:1 to /F:6" : "'; TRELVAN /? shows how to run it");
    }
    s.set |= bit;
  }
  if (const core::Conflict c = core::conflictIn(s.set); c.first != 0) {
    char pair[] = "/x and /x";
    for (int i = 0; kLetters[i] != '\0'; ++i) {
      if (c.first == 1u << i) pair[1] = kLetters[i];
      if (c.second == 1u << i) pair[8] = kLetters[i];
    }
    return refuse("", pair, sizeof pair - 1, " do not go together");
  }
  return -1;
}

// Reads one key, unless standard input is a file that has ended: then
// says so and returns false. At the keyboard a key without a character
// (00h or E0h, then its scan code) is one key, `single` false, and Ctrl-C
// stops the program where DOS hands it over as 03h.
bool readKey(std::uint8_t& key, bool& single) {
  single = true;
  if (!dos::inputIsConsole()) {
    if (dos::inputEnded()) {
      complain(nullptr, "no format was chosen: the input ended; 123.SET was not opened");
      return false;
    }
    key = dos::readKeyWithEcho();
    afterKey = true;
    return true;
  }
  key = dos::readKeyQuietly();
  if (key == 0x03) {
    output().flush();
    const char* text = dos::kStoppedText;
    std::uint16_t n = 0;
    while (text[n] != '\0') ++n;
    dos::write(dos::kStandardError, text, n);
    dos::exit(kExitFailed);
  }
  if (key == 0x00 || key == 0xE0) {
    dos::readKeyQuietly();
    single = false;
    return true;
  }
  dos::showCharacter(static_cast<char>(key));
  afterKey = true;
  return true;
}

int askScreenFormat() {
  for (;;) {
    dos::showText(core::kMenuText);
    afterKey = false;
    std::uint8_t key = 0;
    bool single = true;
    if (!readKey(key, single)) return 0;
    if (!single) continue;
    if (const int format = core::formatOfKey(key); format != 0) return format;
  }
}

DosIntent intentOf(const Switches& s) {
  return (s.set & core::kDryRunSwitch) != 0 ? DosIntent::Read : DosIntent::Change;
}

// Converts 123.SET to `format`, turns it back (Undo), or with /N shows what
// either would change.
int change(const Switches& s, core::Change what, int format) {
  setfile::DosSetFile file;
  if (auto f = setfile::openDosSetFile(file, intentOf(s)); !f.ok()) return failed(f);
  if (auto f = setfile::loadDosSetFile(file, image); !f.ok()) return failed(f);
  patch::PatchReport report;
  if (what == core::Change::Convert) {
    report = patch::applyPatchSet(view(), format);
  } else {
    const patch::UndoChoice choice = patch::undoImage(view());
    if (choice.format == 0) {
      {
        Message out;
        begin(out, kDosSetName);
        core::undoRefusal(out, choice);
        send(out);
      }
      return kExitNothing;
    }
    format = choice.format;
    report = choice.report;
  }
  const bool changed = patch::changedAnything(view(), report);
  if ((s.set & core::kDryRunSwitch) != 0) {
    if (afterKey) output().put('\n');
    afterKey = false;
    core::changeReport(output(), kDosSetName, what, format, view(), report, false);
    return changed ? kExitDone : kExitNothing;
  }
  if (!changed) {
    if (what == core::Change::Undo) {
      complain(kDosSetName, "nothing to undo: no converted place was found");
      return kExitNothing;
    }
    // What the file held: the image is as it was loaded.
    const patch::Assessment a = patch::assess(patch::surveyImage(view()));
    {
      Message out;
      begin(out, kDosSetName);
      core::nothingToConvert(out, file.size == 0, a, "TRELVAN /U turns it back");
      send(out);
    }
    return kExitNothing;
  }
  if (const unsigned missing = patch::missingPlaces(report);
      missing != 0 && what == core::Change::Convert) {
    {
      Message out;
      begin(out, kDosSetName);
      core::missingWarning(out, missing);
      send(out);
    }
  }
  bool converted = false;
  if (auto f = setfile::storeDosSetFile(file, image, converted); !f.ok()) {
    failed(f);
    if (!converted) return kExitFailed;
  }
  if (what == core::Change::Convert) {
    dos::showText(core::kSuccessText);
  } else {
    core::turnedBack(output(), kDosSetName, format);
  }
  return kExitDone;
}

// /C: what 123.SET holds, and what a stopped run left beside it.
int check() {
  setfile::DosSetFile file;
  if (auto f = setfile::openDosSetFile(file, DosIntent::Read); !f.ok()) return failed(f);
  if (auto f = setfile::loadDosSetFile(file, image); !f.ok()) return failed(f);
  core::CheckFacts facts;
  facts.survey = patch::surveyImage(view());
  facts.empty = file.size == 0;
  const DosFailure left = setfile::leftoversBeside();
  if (!left.ok()) {
    facts.noteAbout = left.subject;
    facts.note = left.reason;
  }
  core::checkReport(output(), kDosSetName, facts);
  return kExitDone;
}

// /T: sets each format's video mode for a moment and reads back what the
// BIOS reports, then puts back the mode it found.
int testDisplay() {
  unsigned columns[patch::kFormatCount];
  unsigned rows[patch::kFormatCount];
  const std::uint8_t mode = dos::videoMode();
  for (int f = 1; f <= patch::kFormatCount; ++f) {
    // From the mode found each time: a BIOS that lacks a mode leaves the
    // last one's figures.
    dos::setVideoMode(mode);
    dos::setVideoMode(patch::kFormats[f - 1].mode);
    columns[f - 1] = dos::biosColumns();
    rows[f - 1] = dos::biosRows();
  }
  dos::setVideoMode(mode);
  core::Sink& out = output();
  out.put("What the video BIOS reports for each format's mode:\n");
  for (int f = 1; f <= patch::kFormatCount; ++f) {
    out.put("  ");
    core::menuLine(out, f);
    out.put(columns[f - 1] == 132 ? ": yes, " : ": no, ");
    out.number(columns[f - 1]);
    out.put(" columns by ");
    out.number(rows[f - 1]);
    out.put(" rows\n");
  }
  out.put("Choose a format whose line says yes.\n");
  return kExitDone;
}

int run() {
  Switches s;
  if (const int status = parseSwitches(s); status >= 0) return status;
  // /? with any other switch is still a request for help.
  if (s.help) {
    output().put(kHelp);
    return kExitDone;
  }
  if (!dos::versionAtLeast33()) {
    complain(nullptr, "needs DOS 3.3 or later");
    return kExitFailed;
  }
  // Ctrl-C is let pass but at the prompts: a conversion finishes or fails
  // whole, with or without the dialogue.
  dos::catchBreak();
  const core::Mode mode = core::modeOf(s.set);
  switch (mode) {
    case core::Mode::Test:
      return testDisplay();
    case core::Mode::Check:
      return check();
    case core::Mode::Convert:
      return change(s, core::Change::Convert, s.format);
    case core::Mode::Undo:
      return change(s, core::Change::Undo, 0);
    case core::Mode::Dialogue:
      break;
  }
  // A run that cannot succeed is refused before anything is asked; the
  // checks open nothing, and are made again once the format is chosen.
  if (auto f = setfile::checkDosSetFile(intentOf(s)); !f.ok()) return failed(f);
  dos::setCancellable(true);
  dos::showText(core::kChecklistText);
  std::uint8_t key = 0;
  bool single = true;
  if (!readKey(key, single)) return kExitFailed;
  const int format = askScreenFormat();
  // From here on, a Ctrl-C that DOS notices is let pass: the conversion
  // finishes or fails whole.
  dos::setCancellable(false);
  if (format == 0) return kExitFailed;
  return change(s, core::Change::Convert, format);
}

}  // namespace

extern "C" int dosMain() {
  const int status = run();
  output().flush();
  return status;
}
