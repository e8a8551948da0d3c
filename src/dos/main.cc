// SPDX-License-Identifier: MIT
// TRELVAN.EXE, the program for MS-DOS itself: its switches, the dialogue
// through DOS's console, and the conversion, preview, report and turning
// back of 123.SET in the current directory. What it says comes from the
// shared core; this file keeps DOS's own console and command line.
#include <cstdint>

#include "core/dialogue.h"
#include "core/flow.h"
#include "core/options.h"
#include "core/report.h"
#include "core/sink.h"
#include "core/status.h"
#include "core/wrap.h"
#include "dos/dos.h"
#include "dos/setfile.h"
#include "engine/patch.h"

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

// The last byte written, to tell a "\n" that ends a line from one that
// ends a CR LF already.
char lastWritten = '\0';

// Writes to standard output (no context) or standard error, each "\n" as
// CR LF.
void toHandle(void* context, const char* data, std::size_t length) {
  const dos::Handle handle = context == nullptr ? dos::kStandardOutput : dos::kStandardError;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    if (i < length && data[i] != '\n') continue;
    const char before = i > start ? data[i - 1] : lastWritten;
    if (i > start) dos::write(handle, data + start, static_cast<std::uint16_t>(i - start));
    if (i < length && before != '\r') dos::write(handle, "\r\n", 2);
    if (i < length && before == '\r') dos::write(handle, "\n", 1);
    start = i + 1;
  }
  if (length > 0) lastWritten = data[length - 1];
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
  unsigned set = 0;  // core::Switch bits
  int format = 0;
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
    unsigned bit = 0;
    for (const core::Spelling& spelling : core::kSpellings) {
      if (letter != '\0' && letter == spelling.letter) bit = spelling.bit;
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
    for (const core::Spelling& spelling : core::kSpellings) {
      if (c.first == spelling.bit) pair[1] = spelling.letter;
      if (c.second == spelling.bit) pair[8] = spelling.letter;
    }
    return refuse("", pair, sizeof pair - 1, " do not go together");
  }
  return -1;
}

// Reads one key and says what it was. From a file or a device that is not
// the console each byte is a key, echoed by DOS; where the file has ended
// there is none. At the keyboard a key without a character (00h or E0h,
// then its scan code) is one key, and Ctrl-C, which DOS hands over as 03h,
// stops the dialogue.
core::Input readKey(std::uint8_t& key) {
  if (!dos::inputIsConsole()) {
    if (dos::inputEnded()) return core::Input::End;
    key = dos::readKeyWithEcho();
    afterKey = true;
    return core::Input::Key;
  }
  key = dos::readKeyQuietly();
  if (key == 0x03) return core::Input::Break;
  if (key == 0x00 || key == 0xE0) {
    dos::readKeyQuietly();
    return core::Input::KeyWithoutCharacter;
  }
  dos::showCharacter(static_cast<char>(key));
  afterKey = true;
  return core::Input::Key;
}

// The checklist and the menu: the format chosen, or 0 after saying why
// there is none.
int askScreenFormat() {
  core::Dialogue dialogue;
  while (const char* text = core::promptOf(dialogue)) {
    dos::showText(text);
    afterKey = false;
    std::uint8_t key = 0;
    const core::Input input = readKey(key);
    core::feed(dialogue, input, key);
  }
  if (dialogue.step == core::Step::Chosen) return dialogue.format;
  Message out;
  begin(out, nullptr);
  core::whyNoFormat(out, dialogue);
  send(out);
  return 0;
}

DosIntent intentOf(const core::Request& request) {
  return request.task == core::Task::Check || request.preview ? DosIntent::Read : DosIntent::Change;
}

// A message about 123.SET from the core.
Message* aboutFile = nullptr;

core::Sink& beginAboutFile(void*, core::Said) {
  begin(*aboutFile, core::kSetFileName);
  return *aboutFile;
}

void sendAboutFile(void*) {
  send(*aboutFile);
  aboutFile->clear();
}

// Runs `request` over 123.SET in the current directory: /C, a conversion,
// /U, or with /N what either would change.
int runOnFile(const core::Request& request) {
  setfile::DosSetFile file;
  if (auto f = setfile::openDosSetFile(file, intentOf(request)); !f.ok()) return failed(f);
  if (auto f = setfile::loadDosSetFile(file, image); !f.ok()) return failed(f);
  core::Loaded loaded;
  loaded.empty = file.size == 0;
  if (request.task == core::Task::Check) {
    // What a stopped run left beside it.
    const DosFailure left = setfile::leftoversBeside();
    loaded.noteAbout = left.subject;
    loaded.note = left.reason;
  }
  core::Voice voice;
  voice.undoAdvice = "TRELVAN /U turns it back";
  Message message;
  aboutFile = &message;
  voice.begin = beginAboutFile;
  voice.end = sendAboutFile;
  // The report starts below the echoed key.
  if (request.preview && afterKey) output().put('\n');
  afterKey = false;
  const core::Outcome outcome = core::runRequest(view(), request, loaded, voice, output());
  if (!outcome.store) return outcome.status;
  bool converted = false;
  if (auto f = setfile::storeDosSetFile(file, image, converted); !f.ok()) {
    failed(f);
    if (!converted) return kExitFailed;
  }
  core::finish(output(), voice, request, outcome);
  return outcome.status;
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
  const core::Mode mode = core::modeOf(s.set);
  // /? with any other switch is still a request for help.
  if (mode == core::Mode::Help) {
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
  if (mode == core::Mode::Test) return testDisplay();
  core::Request request = core::requestOf(mode, s.set, s.format);
  if (mode != core::Mode::Dialogue) return runOnFile(request);
  // A run that cannot succeed is refused before anything is asked; the
  // checks open nothing, and are made again once the format is chosen.
  if (auto f = setfile::checkDosSetFile(intentOf(request)); !f.ok()) return failed(f);
  dos::setCancellable(true);
  request.format = askScreenFormat();
  // From here on, a Ctrl-C that DOS notices is let pass: the conversion
  // finishes or fails whole.
  dos::setCancellable(false);
  if (request.format == 0) return kExitFailed;
  return runOnFile(request);
}

}  // namespace

extern "C" int dosMain() {
  const int status = run();
  output().flush();
  return status;
}
