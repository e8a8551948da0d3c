// SPDX-License-Identifier: MIT
// TRELVAN.EXE, the program for MS-DOS itself: its switches, the dialogue
// through DOS's console, and the conversion, preview, report and turning
// back of 123.SET in the current directory. What it says comes from the
// shared core; this file keeps DOS's own console and command line, and
// display.cc the display test.
#include <cstdint>

#include "core/constant_text.h"
#include "core/dialogue.h"
#include "core/display.h"
#include "core/flow.h"
#include "core/message.h"
#include "core/options.h"
#include "core/report.h"
#include "core/sink.h"
#include "core/status.h"
#include "dos/display.h"
#include "dos/dos.h"
#include "dos/dos_setfile.h"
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
using dos::DosFailure;

// The program's name, as its messages and words spell it.
constexpr char kProgram[] = "TRELVAN";

// The help, put together as the program is compiled: the formats beyond
// the menu, the ends of the ranges and which format to choose where come
// from the core's tables, and only the text is carried.
constexpr auto kHelp = core::constantText([](auto& out) {
  out.put("TRELVAN " TRELVAN_VERSION
          " converts LOTUS 123's IBM Enhanced 80-column drivers\n"
          "in 123.SET, in the current directory, to 132 columns. MIT licence.\n"
          "\n"
          "TRELVAN            asks for one of the formats 1 to 6, then converts\n"
          "TRELVAN /F:n       converts to format n (1 to 8) without asking:\n"
          "                   ");
  core::beyondMenu(out);
  out.put("\nTRELVAN /M:hh /R:n converts for text mode hh (");
  out.hex(engine::kLowestMode, 2);
  out.put(" to ");
  out.hex(engine::kHighestMode, 2);
  out.put(") with n rows (");
  out.number(engine::kFewestRows);
  out.put('-');
  out.number(engine::kMostRows);
  out.put(
      ")\n"
      "TRELVAN /U         turns a converted 123.SET back to 80 columns by 25 rows\n"
      "TRELVAN /C         tells what 123.SET holds\n"
      "TRELVAN /N         with the dialogue, /F, /M or /U: shows what would change;\n"
      "                   writes nothing\n"
      "TRELVAN /T         finds the 132-column text modes this display shows\n");
  core::adviceLines(out, core::Audience::Dos, "");
  out.put(
      "\n"
      "Ctrl-C or Ctrl-Break at a prompt stops TRELVAN. The new 123.SET is written\n"
      "to 123SET.NEW, then takes the old one's place with its attributes; beside\n"
      "another run's 123SET.NEW or 123SET.OLD, TRELVAN says what each holds.\n"
      "ERRORLEVEL: 0 done; 1 failed, the message says why and TRELVAN /C tells\n"
      "what 123.SET holds; 2 bad switch; 3 nothing to change.\n");
});

// The image: the first 32 KB of 123.SET, half of the program's segment.
std::uint8_t image[engine::kImageSize];

engine::Image view() {
  return engine::Image(image, engine::kImageSize);
}

// Standard output is just after an echoed key, not at the start of a line.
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

char outputBuffer[128];

// Standard output, for reports. Flushed before a message and when the
// program ends.
core::Sink standardOutput(outputBuffer, sizeof outputBuffer, toHandle, nullptr);

core::Sink& output() {
  return standardOutput;
}

// A message for standard error, "TRELVAN: subject: reason: DOS's reason":
// begin() puts its start, then the reason is put, and send() writes it on a
// line of its own, wrapped at word boundaries to fit the screen.
using Message = core::TextBuffer<640>;

[[gnu::noinline]] void begin(Message& message, const char* subject) {
  core::messageStart(message, kProgram, subject);
}

[[gnu::noinline]] void send(Message& message, std::uint16_t error = 0) {
  if (error != 0) {
    message.put(": ");
    if (const char* text = dos::dosErrorText(error); text != nullptr) {
      message.put(text);
    } else {
      message.put("DOS error ");
      message.number(error);
    }
  }
  core::endEchoedLine(output(), afterKey);
  output().flush();
  char buffer[128];
  core::Sink err(buffer, sizeof buffer, toHandle, &err);
  core::messageLines(err, message.data(), message.size());
}

void complain(const char* subject, const char* reason, std::uint16_t error = 0) {
  Message message;
  begin(message, subject);
  message.put(reason);
  send(message, error);
}

int failed(const DosFailure& f) {
  Message out;
  begin(out, f.subject);
  if (f.noRoom()) {
    core::noRoom(out, f.needed, f.available);
  } else {
    out.put(f.reason);
    if (f.unchanged) out.put("; 123.SET is unchanged");
  }
  send(out, f.error);
  return kExitFailed;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// What every message about the command line ends with.
constexpr char kHint[] = "; TRELVAN /? shows how to run it";

// Sends what is wrong with the command line, `out`, with the hint.
int refuse(Message& out) {
  out.put(kHint);
  send(out);
  return kExitUsage;
}

// The switches: /C, /N, /U, /F:n, /M:hh, /R:n, /T and /?, in either case,
// apart or run together (/N/F:2).
int parseSwitches(core::Switches& s) {
  Message out;
  begin(out, nullptr);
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
    bool valued = false;
    for (int i = 0; i < 3; ++i) {
      if (bit != core::kValued[i].bit) continue;
      valued = true;
      s.value[i] = n > 3 && word[2] == ':' ? core::kValued[i].read(word + 3, n - 3u) : -1;
      if (s.value[i] >= 0) break;
      const char before[] = {'/', letter, ':', '\0'};
      core::invalidValue(out, core::kValued[i].bit, word, n, before, "");
      return refuse(out);
    }
    if (!valued && (bit == 0 || n != 2)) {
      out.put("unknown switch '");
      out.put(word, n);
      out.put('\'');
      return refuse(out);
    }
    s.set |= bit;
  }
  // "/C and /U do not go together", "/M needs /R".
  if (!core::refuseSwitches(out, s.set, true)) return -1;
  return refuse(out);
}

// Reads one key and says what it was. From a file or a device that is not
// the console each byte is a key (function 3Fh, which takes a 03h byte as
// any other), echoed as it is, as the host program echoes a pipe's; where
// the file has ended there is none. At the keyboard a key without a
// character (00h or E0h, then its scan code) is one key, and Ctrl-C, which
// DOS hands over as 03h, and Ctrl-Break stop the dialogue.
core::Input readKey(dos::Input from, std::uint8_t& key) {
  if (from != dos::Input::Console) {
    std::uint16_t got = 0;
    if (from == dos::Input::Nul || dos::read(dos::kStandardInput, &key, 1, got) != 0 || got == 0) {
      return core::Input::End;
    }
    dos::write(dos::kStandardOutput, &key, 1);
    afterKey = true;
    return core::Input::Key;
  }
  key = dos::readKeyQuietly();
  if (key == 0x03) return core::Input::Break;
  // Ctrl-Break where DOS was not told of it (DOSBox): the key 0000h, whose
  // second byte is no key of the user's.
  if (key == 0x00 && dos::takeBreakFlag()) return core::Input::Break;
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
  const dos::Input from = dos::input();
  // A Ctrl-Break from before TRELVAN started is not one at its prompts.
  dos::takeBreakFlag();
  while (const char* text = core::promptOf(dialogue)) {
    dos::showText(text);
    afterKey = false;
    std::uint8_t key = 0;
    const core::Input input = readKey(from, key);
    core::feed(dialogue, input, key);
  }
  if (dialogue.step == core::Step::Chosen) return dialogue.format;
  Message out;
  begin(out, nullptr);
  core::whyNoFormat(out, dialogue);
  send(out);
  return 0;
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
  dos::DosSetFile file;
  if (auto f = dos::openDosSetFile(file, core::intentOf(request), image); !f.ok()) return failed(f);
  core::Loaded loaded;
  if (request.task == core::Task::Check) {
    // What a stopped run left beside it, read before 123.SET is loaded.
    const DosFailure left = dos::leftoversBeside(file, image);
    loaded.noteAbout = left.subject;
    loaded.note = left.reason;
  }
  if (auto f = dos::loadDosSetFile(file, image); !f.ok()) return failed(f);
  loaded.empty = file.size == 0;
  core::Voice voice;
  voice.program = kProgram;
  voice.undoAdvice = "TRELVAN /U turns it back";
  Message message;
  aboutFile = &message;
  voice.begin = beginAboutFile;
  voice.end = sendAboutFile;
  // The report starts below the echoed key.
  if (request.preview) core::endEchoedLine(output(), afterKey);
  const core::Outcome outcome = core::runRequest(view(), request, loaded, voice, output());
  if (!outcome.store) return outcome.status;
  bool converted = false;
  if (auto f = dos::storeDosSetFile(file, image, converted); !f.ok()) {
    failed(f);
    if (!converted) return kExitFailed;
  }
  core::finish(output(), voice, request, outcome);
  return outcome.status;
}

int run() {
  core::Switches s;
  if (const int status = parseSwitches(s); status >= 0) return status;
  const core::Mode mode = core::modeOf(s.set);
  // /? with any other switch is still a request for help.
  if (mode == core::Mode::Help) {
    output().put(kHelp.text);
    return kExitDone;
  }
  if (!dos::versionAtLeast33()) {
    complain(nullptr, "needs DOS 3.3 or later");
    return kExitFailed;
  }
  // Ctrl-C is let pass but at the prompts: a conversion finishes or fails
  // whole, with or without the dialogue.
  dos::catchBreak();
  if (mode == core::Mode::Test) {
    dos::testDisplay(output());
    return kExitDone;
  }
  core::Request request = core::requestOf(mode, s);
  if (mode != core::Mode::Dialogue) return runOnFile(request);
  // A run that cannot succeed is refused before anything is asked; the
  // checks open nothing, and are made again once the format is chosen.
  if (auto f = dos::checkDosSetFile(core::intentOf(request), image); !f.ok()) return failed(f);
  dos::setCancellable(true);
  const int format = askScreenFormat();
  // From here on, a Ctrl-C that DOS notices is let pass: the conversion
  // finishes or fails whole.
  dos::setCancellable(false);
  if (format == 0) return kExitFailed;
  request.target = engine::targetOf(format);
  return runOnFile(request);
}

}  // namespace

// Called by the start-up code alone.
extern "C" [[gnu::used, gnu::externally_visible]] int dosMain() {
  const int status = run();
  output().flush();
  return status;
}
