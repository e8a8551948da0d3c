// TRELVAN.EXE, the program for MS-DOS itself: the dialogue through DOS's
// console, then the conversion of 123.SET in the current directory.
#include <cstdint>

#include "core/dialogue.h"
#include "core/status.h"
#include "patch/patch.h"
#include "platform/dos.h"
#include "setfile/setfile-dos.h"

namespace {

// The exit statuses, which a batch file sees as ERRORLEVEL, are the host
// program's.
using core::kExitDone;
using core::kExitFailed;
using core::kExitNothing;
using core::kExitUsage;

constexpr char kHelp[] =
    "TRELVAN converts the IBM Enhanced 80-column screen drivers that LOTUS INSTALL\r\n"
    "put in 123.SET to one of six 132-column screen formats.\r\n"
    "\r\n"
    "Change into the directory of 123.SET and run TRELVAN without arguments: it\r\n"
    "shows a checklist and a menu of formats, and converts 123.SET for the format\r\n"
    "chosen. Ctrl-C at either prompt leaves 123.SET untouched.\r\n"
    "\r\n"
    "Exit status (ERRORLEVEL): 0 converted; 1 failed, 123.SET unchanged, the\r\n"
    "message says why; 2 bad argument; 3 nothing to convert.\r\n$";

std::uint8_t image[patch::kImageSize];

// The cursor is just after an echoed key, not at the start of a line.
bool afterKey = false;

std::uint16_t lengthOf(const char* text) {
  std::uint16_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

void say(const char* text) {
  dos::write(dos::kStandardError, text, lengthOf(text));
}

void sayNumber(unsigned n) {
  char digits[8];
  std::uint16_t at = sizeof digits - 1;
  digits[at] = '\0';
  do {
    digits[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  say(digits + at);
}

// "TRELVAN: subject: reason: DOS's reason", on a line of its own.
void complain(const char* subject, const char* reason, std::uint16_t error = 0) {
  if (afterKey) say("\r\n");
  afterKey = false;
  say("TRELVAN: ");
  if (subject != nullptr) {
    say(subject);
    say(": ");
  }
  say(reason);
  if (error != 0) {
    say(": ");
    if (const char* text = setfile::dosErrorText(error); text != nullptr) {
      say(text);
    } else {
      say("DOS error ");
      sayNumber(error);
    }
  }
  say("\r\n");
}

int failed(const setfile::DosFailure& f) {
  complain(f.subject, f.reason, f.error);
  return kExitFailed;
}

// Reads one key, unless standard input is a file that has ended: then
// says so and returns false.
bool readKey(std::uint8_t& key) {
  if (dos::inputEnded()) {
    complain(nullptr, "no format was chosen: the input ended; 123.SET was not opened");
    return false;
  }
  key = dos::readKeyWithEcho();
  afterKey = true;
  return true;
}

int askScreenFormat() {
  for (;;) {
    dos::showText(core::kMenuText);
    afterKey = false;
    std::uint8_t key = 0;
    if (!readKey(key)) return 0;
    if (const int format = core::formatOfKey(key); format != 0) return format;
  }
}

int convert(int format) {
  setfile::DosSetFile file;
  if (auto f = setfile::openDosSetFile(file); !f.ok()) return failed(f);
  if (auto f = setfile::loadDosSetFile(file, image); !f.ok()) return failed(f);
  const patch::PatchReport report =
      patch::applyPatchSet(patch::Image(image, patch::kImageSize), format);
  if (!patch::changedAnything(patch::ConstImage(image, patch::kImageSize), report)) {
    complain(setfile::kDosSetName,
             "nothing to convert: it does not hold the 80-column drivers that this format "
             "converts (other drivers are installed, or it is converted already); install the "
             "IBM Enhanced drivers for 80 columns by 25 rows again with LOTUS INSTALL");
    return kExitNothing;
  }
  if (const unsigned missing = patch::missingPlaces(report); missing != 0) {
    complain(setfile::kDosSetName,
             "warning: these places of the 80-column drivers were not found and were left as "
             "they were:");
    for (int slot = 0; slot < patch::kSlotCount; ++slot) {
      if ((missing & (1u << slot)) == 0) continue;
      say("  ");
      say(patch::kSlots[slot].what);
      say("\r\n");
    }
  }
  bool converted = false;
  if (auto f = setfile::storeDosSetFile(file, image, converted); !f.ok()) {
    failed(f);
    if (!converted) return kExitFailed;
  }
  dos::showText(core::kSuccessText);
  return kExitDone;
}

// The command line: nothing, or /? for the help.
int checkArguments() {
  std::uint8_t length = 0;
  const char* tail = dos::commandTail(length);
  std::uint8_t start = 0;
  while (start < length && (tail[start] == ' ' || tail[start] == '\t')) ++start;
  std::uint8_t end = length;
  while (end > start && (tail[end - 1] == ' ' || tail[end - 1] == '\t')) --end;
  if (start == end) return -1;
  if (end - start == 2 && tail[start] == '/' && tail[start + 1] == '?') {
    dos::showText(kHelp);
    return kExitDone;
  }
  char argument[130];
  std::uint8_t n = 0;
  for (std::uint8_t i = start; i < end && n < sizeof argument - 1; ++i) argument[n++] = tail[i];
  argument[n] = '\0';
  say("TRELVAN: unknown argument '");
  say(argument);
  say("'; TRELVAN /? shows how to run it\r\n");
  return kExitUsage;
}

}  // namespace

extern "C" int dosMain() {
  if (const int status = checkArguments(); status >= 0) return status;
  if (!dos::versionAtLeast33()) {
    complain(nullptr, "needs DOS 3.3 or later");
    return kExitFailed;
  }
  // A run that cannot succeed is refused before anything is asked; the
  // checks open nothing, and are made again once the format is chosen.
  if (auto f = setfile::checkDosSetFile(); !f.ok()) return failed(f);
  dos::showText(core::kChecklistText);
  std::uint8_t key = 0;
  if (!readKey(key)) return kExitFailed;
  const int format = askScreenFormat();
  if (format == 0) return kExitFailed;
  return convert(format);
}
