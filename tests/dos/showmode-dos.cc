// SPDX-License-Identifier: MIT
// SHOWMODE.EXE, for the tests' screenshots under DOSBox:
//
//   SHOWMODE
//
// reads 123.SET in the current directory, finds the video mode that its
// converted first mode switch loads and the rows that its screen-size
// record holds, sets that mode and fills the screen as LOTUS 123 would use
// it: each row's 132 columns numbered 0 to 9 over and over, the row's
// number at its start, the last row marked. Then it waits for a key, or
// eight seconds at the most, puts mode 03h back and ends with status 0, or
// 1 when 123.SET holds no converted mode switch.
#include <cstdint>

#include "dos/dos.h"

namespace {

std::uint8_t image[32768];

// The first place from which `pattern` (with -1 for any byte) matches.
int find(const int* pattern, int length) {
  for (int at = 0; at + length <= 32768; ++at) {
    int i = 0;
    while (i < length && (pattern[i] < 0 || image[at + i] == pattern[i])) ++i;
    if (i == length) return at;
  }
  return -1;
}

// A character and its colour at `cell` of the text screen at B800h.
void put(unsigned cell, char c, std::uint8_t colour) {
  const std::uint16_t word = static_cast<std::uint16_t>(colour << 8 | static_cast<std::uint8_t>(c));
  asm volatile(
      "pushw %%es\n\t"
      "movw $0xB800, %%ax\n\t"
      "movw %%ax, %%es\n\t"
      "movw %%dx, %%es:(%%bx)\n\t"
      "popw %%es"
      :
      : "b"(static_cast<std::uint16_t>(cell * 2)), "d"(word)
      : "eax", "memory");
}

// The BIOS's tick count (0040:006Ch), 18.2 a second.
std::uint16_t ticks() {
  std::uint16_t value;
  asm volatile(
      "pushw %%es\n\t"
      "movw $0x40, %%ax\n\t"
      "movw %%ax, %%es\n\t"
      "movw %%es:0x6C, %%ax\n\t"
      "popw %%es"
      : "=a"(value)
      :
      : "memory");
  return value;
}

// True when a key waits in the BIOS's buffer (INT 16h, function 01h).
bool keyWaiting() {
  std::uint16_t ax = 0x0100;
  std::uint8_t none;
  asm volatile("int $0x16\n\tsetz %1" : "+a"(ax), "=q"(none) : : "cc");
  return none == 0;
}

}  // namespace

// Called by the start-up code alone.
extern "C" [[gnu::used, gnu::externally_visible]] int dosMain() {
  dos::Handle handle = 0;
  std::uint16_t got = 0;
  if (dos::open("123.SET", false, handle) != 0) return 1;
  dos::read(handle, image, 32768, got);
  dos::close(handle);
  // The first mode switch as a conversion leaves it: NOP, MOV AL,MM, NOP.
  const int modeSwitch[] = {0x26, 0x88, 0x05, 0x90, 0xB0, -1, 0x90, 0x32, 0xE4, 0xCD, 0x10};
  const int sizeRecord[] = {0x80, 0x80, 0x00, 0x00, 0x00, 0x78, 0x78, 0x78,
                            0x78, 0x00, 0x00, 0x84, 0x00, -1,   0x00, 0x0F};
  const int at = find(modeSwitch, 11);
  const int size = find(sizeRecord, 16);
  if (at < 0 || size < 0) return 1;
  const std::uint8_t mode = image[at + 5];
  const unsigned rows = image[size + 13];
  dos::setVideoMode(mode);
  for (unsigned row = 0; row < rows; ++row) {
    for (unsigned column = 0; column < 132; ++column) {
      const bool last = row + 1 == rows;
      char c = static_cast<char>('0' + column % 10);
      std::uint8_t colour = column % 10 == 0 ? 0x1F : 0x07;
      if (column < 3) {
        const unsigned n = row + 1;
        c = static_cast<char>(column == 0   ? '0' + n / 100
                              : column == 1 ? '0' + n / 10 % 10
                                            : '0' + n % 10);
        colour = 0x2F;
      }
      if (last && column >= 3) colour = 0x4F;
      put(row * 132 + column, c, colour);
    }
  }
  // Wait for a key (then take it, INT 16h function 00h), but not for ever:
  // a test's screenshot comes first, and its key may be lost.
  const std::uint16_t start = ticks();
  while (!keyWaiting() && static_cast<std::uint16_t>(ticks() - start) < 146) {
  }
  if (keyWaiting()) {
    std::uint16_t ax = 0x0000;
    asm volatile("int $0x16" : "+a"(ax) : : "cc");
  }
  dos::setVideoMode(0x03);
  return 0;
}
