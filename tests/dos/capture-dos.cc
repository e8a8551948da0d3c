// SPDX-License-Identifier: MIT
// CAPTURE.EXE, for the tests under DOSBox, whose shell cannot redirect
// standard error:
//
//   CAPTURE [/KSSAA,SSAA...] [/SMM[,HH]] [/L] [/B] ERRFILE STATUSFILE PROGRAM [ARGUMENTS]
//
// runs PROGRAM (a full name) with standard error going to ERRFILE, then
// writes to STATUSFILE its exit status ("0" to "255", or "ctrl-c" or
// "critical" when DOS ended it), then the screen after it and before it,
// each as " MM RR HH": the video mode (two hexadecimal digits), the rows
// and the character height, as the BIOS keeps them. It exits with the same
// status. STATUSFILE is created, empty, before PROGRAM starts. With /K, it
// first puts those keys (scan code SS, character AA, in hexadecimal) into
// the BIOS keyboard buffer, as if they had been typed. With /S, it first
// sets video mode MM, then loads the ROM's font of HH lines (8, 14, 16).
// With /L, the command tail it gives PROGRAM says it is 200 bytes long and
// has 'X's after its CR, as a careless caller's might. With /B, a key
// 0000h (/K0000) is a Ctrl-Break as a PC BIOS leaves one: when it is read,
// the BIOS's break flag is set too; DOS is not told. DOSBox 0.74 makes
// nothing of Ctrl-Break, so this is how a test meets one there.
#include <cstdint>

#include "dos/dos.h"

// With /B, INT 16h's handler: the BIOS's own, after which a key 0000h
// read (functions 00h and 10h) sets the BIOS's break flag, as a PC BIOS
// does at Ctrl-Break when it stores that key. Real-mode code of its own,
// so .code16 for the far call and return.
asm(".text\n"
    ".code16\n"
    "captureKeyboard:\n"
    "  movb %ah, %cs:captureFunction\n"
    "  pushf\n"
    "  lcall *%cs:captureOldKeyboard\n"
    "  pushf\n"
    "  testw %ax, %ax\n"
    "  jnz 1f\n"
    "  testb $0xEF, %cs:captureFunction\n"
    "  jnz 1f\n"
    "  pushw %ds\n"
    "  pushw %ax\n"
    "  movw $0x40, %ax\n"
    "  movw %ax, %ds\n"
    "  orb $0x80, 0x71\n"
    "  popw %ax\n"
    "  popw %ds\n"
    "1:\n"
    "  popf\n"
    "  lret $2\n"
    "captureFunction:\n"
    "  .byte 0\n"
    "  .globl captureOldKeyboard\n"
    "captureOldKeyboard:\n"
    "  .word 0, 0\n"
    ".code16gcc\n");
extern "C" char captureKeyboard[];

namespace {

// Points INT 16h at captureKeyboard, keeping the BIOS's handler for it.
void hookKeyboard() {
  asm volatile(
      "pushw %%es\n\t"
      "movw $0x3516, %%ax\n\t"
      "int $0x21\n\t"
      "movw %%bx, %%cs:captureOldKeyboard\n\t"
      "movw %%es, %%cs:captureOldKeyboard+2\n\t"
      "popw %%es\n\t"
      "pushw %%ds\n\t"
      "pushw %%cs\n\t"
      "popw %%ds\n\t"
      "movw $0x2516, %%ax\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "d"(static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(captureKeyboard)))
      : "eax", "ebx", "cc", "memory");
}

// Gives INT 16h back to the BIOS's handler.
void unhookKeyboard() {
  asm volatile(
      "pushw %%ds\n\t"
      "movw %%cs:captureOldKeyboard, %%dx\n\t"
      "movw %%cs:captureOldKeyboard+2, %%ds\n\t"
      "movw $0x2516, %%ax\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      :
      : "eax", "edx", "cc", "memory");
}

char keys[80], screen[80], errName[80], statusName[80], program[80];
char tail[130];

// Copies the next word of the command line into `to`.
std::uint8_t word(const char* line, std::uint8_t at, std::uint8_t length, char* to) {
  while (at < length && line[at] == ' ') ++at;
  std::uint8_t n = 0;
  while (at < length && line[at] != ' ' && n < 79) to[n++] = line[at++];
  to[n] = '\0';
  return at;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Puts "SSAA,SSAA..." into the keyboard buffer (INT 16h, function 05h).
void typeKeys(const char* list) {
  while (*list != '\0') {
    unsigned key = 0;
    int digits = 0;
    for (; digits < 4 && hexDigit(list[digits]) >= 0; ++digits) {
      key = key << 4 | static_cast<unsigned>(hexDigit(list[digits]));
    }
    if (digits != 4) return;
    std::uint16_t ax = 0x0500;  // AL comes back as the call's result
    asm volatile("int $0x16" : "+a"(ax) : "c"(static_cast<std::uint16_t>(key)) : "cc");
    list += digits;
    if (*list == ',') ++list;
  }
}

void writeText(dos::Handle handle, const char* text) {
  std::uint16_t n = 0;
  while (text[n] != '\0') ++n;
  if (n > 0) dos::write(handle, text, n);
}

// " MM RR HH" for the screen now, into `text` (11 bytes).
void screenText(char* text) {
  const char hex[] = "0123456789ABCDEF";
  const std::uint8_t mode = dos::videoMode();
  const unsigned rows = dos::biosRows();
  const unsigned height = dos::biosCharacterHeight();
  const char shown[] = {' ',
                        hex[mode >> 4],
                        hex[mode & 0xF],
                        ' ',
                        static_cast<char>('0' + rows / 100 % 10),
                        static_cast<char>('0' + rows / 10 % 10),
                        static_cast<char>('0' + rows % 10),
                        ' ',
                        static_cast<char>('0' + height / 10 % 10),
                        static_cast<char>('0' + height % 10),
                        '\0'};
  for (int i = 0; i < 11; ++i) text[i] = shown[i];
}

// Sets the screen that "/SMM[,HH]" names.
void setScreen(const char* named) {
  dos::setVideoMode(static_cast<std::uint8_t>(hexDigit(named[0]) << 4 | hexDigit(named[1])));
  if (named[2] != ',') return;
  unsigned height = 0;
  for (const char* d = named + 3; *d >= '0' && *d <= '9'; ++d) height = height * 10 + (*d - '0');
  dos::loadRomFont(height);
}

}  // namespace

// Called by the start-up code alone.
extern "C" [[gnu::used, gnu::externally_visible]] int dosMain() {
  std::uint8_t length = 0;
  const char* line = dos::commandTail(length);
  std::uint8_t at = word(line, 0, length, errName);
  // The options, each taken from the front.
  bool lie = false;
  bool biosBreak = false;
  for (;;) {
    const char option = errName[0] == '/' ? errName[1] : '\0';
    if (option == 'B' || option == 'b') {
      biosBreak = true;
      at = word(line, at, length, errName);
      continue;
    }
    if (option == 'L' || option == 'l') {
      lie = true;
      at = word(line, at, length, errName);
      continue;
    }
    char* into = option == 'K' || option == 'k'   ? keys
                 : option == 'S' || option == 's' ? screen
                                                  : nullptr;
    if (into == nullptr) break;
    for (int i = 0; errName[i] != '\0'; ++i) into[i] = errName[i + 2 > 79 ? 79 : i + 2];
    at = word(line, at, length, errName);
  }
  at = word(line, at, length, statusName);
  at = word(line, at, length, program);
  if (program[0] == '\0') {
    writeText(dos::kStandardError, "usage: CAPTURE ERRFILE STATUSFILE PROGRAM [ARGUMENTS]\r\n");
    return 255;
  }
  std::uint8_t n = 0;
  while (at < length) tail[1 + n++] = line[at++];
  tail[0] = static_cast<char>(n);
  tail[1 + n] = '\r';
  if (lie) {
    tail[0] = static_cast<char>(200);
    for (unsigned i = 2u + n; i < sizeof tail; ++i) tail[i] = 'X';
  }

  dos::Handle err = 0;
  dos::Handle statusFile = 0;
  if (dos::create(errName, err) != 0 || dos::create(statusName, statusFile) != 0 ||
      dos::duplicateTo(err, dos::kStandardError) != 0) {
    return 254;
  }
  dos::close(err);
  if (screen[0] != '\0') setScreen(screen);
  char before[11], after[11];
  screenText(before);
  typeKeys(keys);
  if (biosBreak) hookKeyboard();
  std::uint8_t status = 0, how = 0;
  const std::uint16_t ran = dos::execute(program, tail, status, how);
  if (biosBreak) unhookKeyboard();
  if (ran != 0) {
    writeText(statusFile, "not run");
    return 253;
  }
  char digits[4] = {static_cast<char>('0' + status / 100),
                    static_cast<char>('0' + status / 10 % 10), static_cast<char>('0' + status % 10),
                    '\0'};
  const char* shown = digits;
  while (shown[0] == '0' && shown[1] != '\0') ++shown;
  writeText(statusFile, how == 1 ? "ctrl-c" : how == 2 ? "critical" : shown);
  screenText(after);
  writeText(statusFile, after);
  writeText(statusFile, before);
  dos::close(statusFile);
  return status;
}
