// SPDX-License-Identifier: MIT
// VGASTATE.EXE, for the tests of TRELVAN /T under DOSBox and QEMU:
//
//   VGASTATE FILE [MM[,HH[,LLL]]]
//   VGASTATE FILE /A
//
// writes to FILE one line of what the screen is set to: the BIOS data
// area's video mode, columns, rows, character height and mode-set flags,
// then the VGA's miscellaneous output, sequencer, CRT controller, graphics
// controller and attribute controller registers and a sum of the font's
// bytes, in hexadecimal. The cursor's place is left out: DOS's shell moves
// it between programs. With MM, it first sets that start: LLL scan lines
// (200, 350 or 400) for the next text mode, then video mode MM, then the
// ROM's font of HH lines (8, 14 or 16), which takes the rows that fit.
//
// With /A, it sets each mode from 14h to 7Fh in turn (after mode 03h) and
// writes a line for each: the mode asked for, the mode the BIOS reports,
// then the line above. It ends in mode 03h.
#include <cstdint>

#include "dos/dos.h"

namespace {

std::uint8_t in(std::uint16_t port) {
  std::uint8_t value;
  asm volatile("inb %%dx, %%al" : "=a"(value) : "d"(port));
  return value;
}

void out(std::uint16_t port, std::uint8_t value) {
  asm volatile("outb %%al, %%dx" : : "a"(value), "d"(port));
}

std::uint8_t indexed(std::uint16_t port, std::uint8_t index) {
  out(port, index);
  return in(static_cast<std::uint16_t>(port + 1));
}

void setIndexed(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
  out(port, index);
  out(static_cast<std::uint16_t>(port + 1), value);
}

std::uint8_t far(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t value;
  asm volatile(
      "pushw %%es\n\t"
      "movw %%ax, %%es\n\t"
      "movb %%es:(%%bx), %%al\n\t"
      "popw %%es"
      : "=a"(value)
      : "a"(segment), "b"(offset)
      : "memory");
  return value;
}

void video(std::uint16_t ax, std::uint16_t bx) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax), "+b"(bx)
               :
               : "ecx", "edx", "esi", "edi", "cc", "memory");
}

char line[400];
unsigned used = 0;

void put(char c) {
  if (used < sizeof line) line[used++] = c;
}

void hex(unsigned value, int digits) {
  const char h[] = "0123456789ABCDEF";
  for (int d = digits - 1; d >= 0; --d) put(h[(value >> (4 * d)) & 0xF]);
}

void bytes(const char* label, std::uint16_t port, int first, int last) {
  put(' ');
  for (const char* c = label; *c != '\0'; ++c) put(*c);
  for (int i = first; i <= last; ++i) {
    put(' ');
    hex(indexed(port, static_cast<std::uint8_t>(i)), 2);
  }
}

std::uint16_t crtcPort() {
  return (in(0x3CC) & 1) != 0 ? 0x3D4 : 0x3B4;
}

// The sum of the 256 characters' lines in font block 0 (plane 2),
// read with the sequencer and graphics controller set as a font loader
// sets them, and put back after.
unsigned fontSum() {
  const std::uint8_t s2 = indexed(0x3C4, 2), s4 = indexed(0x3C4, 4);
  const std::uint8_t g4 = indexed(0x3CE, 4), g5 = indexed(0x3CE, 5), g6 = indexed(0x3CE, 6);
  setIndexed(0x3C4, 0, 1);
  setIndexed(0x3C4, 2, 4);
  setIndexed(0x3C4, 4, 7);
  setIndexed(0x3C4, 0, 3);
  setIndexed(0x3CE, 4, 2);
  setIndexed(0x3CE, 5, 0);
  setIndexed(0x3CE, 6, 4);
  // The lines each character has; the rest of its 32 bytes may hold what
  // a graphics mode left there.
  const unsigned height = (indexed(crtcPort(), 9) & 0x1Fu) + 1;
  unsigned sum = 0;
  for (unsigned c = 0; c < 256; ++c) {
    for (unsigned scan = 0; scan < height; ++scan) {
      sum += far(0xA000, static_cast<std::uint16_t>(c * 32 + scan));
    }
  }
  setIndexed(0x3C4, 0, 1);
  setIndexed(0x3C4, 2, s2);
  setIndexed(0x3C4, 4, s4);
  setIndexed(0x3C4, 0, 3);
  setIndexed(0x3CE, 4, g4);
  setIndexed(0x3CE, 5, g5);
  setIndexed(0x3CE, 6, g6);
  return sum & 0xFFFF;
}

// The state as the file's line describes it.
void describe(bool vga) {
  hex(far(0x40, 0x49), 2);
  put(' ');
  hex(far(0x40, 0x4A) | far(0x40, 0x4B) << 8, 4);
  put(' ');
  hex(far(0x40, 0x84), 2);
  put(' ');
  hex(far(0x40, 0x85), 2);
  put(' ');
  hex(far(0x40, 0x87), 2);
  hex(far(0x40, 0x88), 2);
  hex(far(0x40, 0x89), 2);
  put(' ');
  hex(far(0x40, 0x60) | far(0x40, 0x61) << 8, 4);  // the cursor's shape
  if (!vga) return;
  const std::uint8_t misc = in(0x3CC);
  const std::uint16_t crtc = crtcPort();
  put(' ');
  put('M');
  put(' ');
  hex(misc, 2);
  bytes("S", 0x3C4, 1, 4);
  bytes("C", crtc, 0, 0x0D);
  bytes("-", crtc, 0x10, 0x18);
  bytes("G", 0x3CE, 0, 8);
  put(' ');
  put('A');
  for (int i = 0x10; i <= 0x14; ++i) {
    in(static_cast<std::uint16_t>(crtc + 6));
    out(0x3C0, static_cast<std::uint8_t>(0x20 | i));
    put(' ');
    hex(in(0x3C1), 2);
  }
  in(static_cast<std::uint16_t>(crtc + 6));
  put(' ');
  put('F');
  put(' ');
  if ((indexed(0x3CE, 6) & 1) == 0) hex(fontSum(), 4);
}

void endLine(dos::Handle file) {
  put('\r');
  put('\n');
  dos::write(file, line, static_cast<std::uint16_t>(used));
  used = 0;
}

unsigned number(const char*& text, int base) {
  unsigned value = 0;
  for (;; ++text) {
    const char c = *text;
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : 99;
    if (digit >= base) return value;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
  }
}

char name[80], start[80];

std::uint8_t word(const char* text, std::uint8_t at, std::uint8_t length, char* to) {
  while (at < length && text[at] == ' ') ++at;
  std::uint8_t n = 0;
  while (at < length && text[at] != ' ' && n < 79) to[n++] = text[at++];
  to[n] = '\0';
  return at;
}

}  // namespace

// Called by the start-up code alone.
extern "C" [[gnu::used, gnu::externally_visible]] int dosMain() {
  std::uint8_t length = 0;
  const char* tail = dos::commandTail(length);
  word(tail, word(tail, 0, length, name), length, start);
  dos::Handle file = 0;
  if (name[0] == '\0' || dos::create(name, file) != 0) return 1;
  const bool vga = dos::vgaPresent();
  if (start[0] == '/') {
    for (unsigned mode = 0x14; mode <= 0x7F; ++mode) {
      dos::setVideoMode(3);
      dos::setVideoMode(static_cast<std::uint8_t>(mode));
      const std::uint8_t got = dos::videoMode();
      hex(mode, 2);
      put(' ');
      hex(got, 2);
      put(' ');
      describe(vga);
      dos::setVideoMode(3);
      endLine(file);
    }
  } else if (start[0] != '\0') {
    const char* at = start;
    const unsigned mode = number(at, 16);
    const unsigned height = *at == ',' ? number(++at, 10) : 0;
    const unsigned lines = *at == ',' ? number(++at, 10) : 0;
    if (lines != 0)
      video(static_cast<std::uint16_t>(0x1200 | (lines == 200 ? 0 : lines == 350 ? 1 : 2)), 0x30);
    dos::setVideoMode(static_cast<std::uint8_t>(mode));
    if (height != 0) dos::loadRomFont(height);
  }
  if (start[0] != '/') {
    describe(vga);
    endLine(file);
  }
  dos::close(file);
  return 0;
}
