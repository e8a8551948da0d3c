// SPDX-License-Identifier: MIT
#include "dos/dos.h"

// The break handler, in the start-up code.
extern "C" char trelvanBreak[];

namespace dos {
namespace {

struct Registers {
  std::uint16_t ax, bx, cx, dx, si, di;
};

// The registers as the last call left them; SI and DI go in as they are.
Registers regs;

// INT 21h with these registers in, and in `regs` out; returns DOS's error
// code (AX) when the call sets the carry flag, otherwise 0. DS = ES = our
// segment.
[[gnu::noinline]] std::uint16_t call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                                     std::uint16_t dx = 0) {
  std::uint8_t carry;
  asm volatile("int $0x21\n\tsetc %[carry]"
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(regs.si),
                 "+D"(regs.di), [carry] "=m"(carry)
               :
               : "cc", "memory");
  regs.ax = ax;
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  return carry != 0 ? ax : 0;
}

std::uint16_t offsetOf(const void* p) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

// The calls that name a file and give back a handle for it.
std::uint16_t handleFrom(std::uint16_t ax, const char* name, Handle& handle, std::uint16_t cx = 0) {
  const std::uint16_t error = call(ax, 0, cx, offsetOf(name));
  if (error == 0) handle = regs.ax;
  return error;
}

}  // namespace

bool versionAtLeast33() {
  call(0x3000);
  const unsigned major = regs.ax & 0xFF;
  const unsigned minor = regs.ax >> 8;
  return major > 3 || (major == 3 && minor >= 30);
}

void showText(const char* text) {
  call(0x0900, 0, 0, offsetOf(text));
}

std::uint8_t readKeyQuietly() {
  call(0x0800);
  return static_cast<std::uint8_t>(regs.ax & 0xFF);
}

bool takeBreakFlag() {
  std::uint8_t flag;
  asm volatile(
      "pushw %%es\n\t"
      "movw $0x40, %%ax\n\t"
      "movw %%ax, %%es\n\t"
      "movb %%es:0x71, %%al\n\t"
      "andb $0x7F, %%es:0x71\n\t"
      "popw %%es"
      : "=&a"(flag)
      :
      : "cc", "memory");
  return (flag & 0x80) != 0;
}

void showCharacter(char c) {
  call(0x0200, 0, 0, static_cast<std::uint8_t>(c));
}

Input input() {
  if (call(0x4400, kStandardInput) != 0) return Input::File;
  // A device (bit 7): the console's input (bit 0) or NUL (bit 2).
  if ((regs.dx & 0x81) == 0x81) return Input::Console;
  if ((regs.dx & 0x84) == 0x84) return Input::Nul;
  return Input::File;
}

void catchBreak() {
  // Function 25h takes the vector from DS:DX, and the handler is code: DS
  // is the code's segment for the call.
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%cs\n\t"
      "popw %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(0x2523), "d"(offsetOf(trelvanBreak))
      : "cc", "memory");
}

// Read by the break handler.
extern "C" volatile std::uint8_t trelvanCancellable;
[[gnu::used, gnu::externally_visible]] volatile std::uint8_t trelvanCancellable = 0;

void setCancellable(bool cancellable) {
  trelvanCancellable = cancellable ? 1 : 0;
}

void exit(std::uint8_t status) {
  call(static_cast<std::uint16_t>(0x4C00 | status));
  __builtin_unreachable();
}

// The start-up code's copy of the PSP's command tail: its length, then
// its bytes.
extern "C" const char trelvanCommandTail[128];

const char* commandTail(std::uint8_t& length) {
  // The tail's length at 80h, its bytes after it up to the CR. A length
  // past the PSP's 127 bytes, or past the CR, is not believed: what
  // follows is not the command line.
  const char* tail = trelvanCommandTail + 1;
  const auto said = static_cast<std::uint8_t>(trelvanCommandTail[0]);
  length = 0;
  while (length < said && length < 127 && tail[length] != '\r') ++length;
  return tail;
}

std::uint16_t open(const char* name, bool forWriting, Handle& handle) {
  return handleFrom(static_cast<std::uint16_t>(0x3D00 | (forWriting ? 2 : 0)), name, handle);
}

std::uint16_t createNew(const char* name, std::uint16_t attributes, Handle& handle) {
  return handleFrom(0x5B00, name, handle, attributes);
}

std::uint16_t read(Handle handle, void* buffer, std::uint16_t length, std::uint16_t& got) {
  got = 0;
  while (got < length) {
    if (const std::uint16_t error = call(0x3F00, handle, static_cast<std::uint16_t>(length - got),
                                         offsetOf(static_cast<char*>(buffer) + got));
        error != 0)
      return error;
    if (regs.ax == 0) break;
    got = static_cast<std::uint16_t>(got + regs.ax);
  }
  return 0;
}

std::uint16_t write(Handle handle, const void* buffer, std::uint16_t length) {
  if (const std::uint16_t error = call(0x4000, handle, length, offsetOf(buffer)); error != 0)
    return error;
  return regs.ax == length ? 0 : kDiskFull;
}

std::uint16_t commit(Handle handle) {
  return call(0x6800, handle);
}

std::uint16_t close(Handle handle) {
  return call(0x3E00, handle);
}

std::uint16_t rename(const char* from, const char* to) {
  regs.di = offsetOf(to);
  return call(0x5600, 0, 0, offsetOf(from));
}

std::uint16_t remove(const char* name) {
  return call(0x4100, 0, 0, offsetOf(name));
}

namespace {

// Where a search (functions 4Eh and 4Fh) puts what it found: a transfer
// area of our own, not the PSP's, which holds the command line. Returns it.
std::uint8_t* searchArea() {
  static std::uint8_t area[43];
  call(0x1A00, 0, 0, offsetOf(area));
  return area;
}

}  // namespace

std::uint16_t find(const char* name, std::uint16_t& attributes, std::uint32_t& size) {
  const std::uint8_t* area = searchArea();
  if (const std::uint16_t error = call(0x4E00, 0, kHidden | kSystem | kDirectory, offsetOf(name));
      error != 0) {
    return error == kNoMoreFiles ? kFileNotFound : error;
  }
  attributes = area[0x15];
  size = static_cast<std::uint32_t>(area[0x1A]) | static_cast<std::uint32_t>(area[0x1B]) << 8 |
         static_cast<std::uint32_t>(area[0x1C]) << 16 |
         static_cast<std::uint32_t>(area[0x1D]) << 24;
  return 0;
}

const char* foundName() {
  return reinterpret_cast<const char*>(searchArea() + 0x1E);
}

std::uint16_t freeSpace(std::uint32_t& clusterBytes, std::uint32_t& freeClusters) {
  call(0x3600);
  if (regs.ax == 0xFFFF) return kInvalidDrive;
  clusterBytes = static_cast<std::uint32_t>(regs.ax) * regs.cx;
  freeClusters = regs.bx;
  return 0;
}

namespace {

// Sectors of 128 to 4,096 bytes, a power of two: a real drive's.
bool realSector(unsigned bytes) {
  return bytes >= 128 && bytes <= 4096 && (bytes & (bytes - 1)) == 0;
}

// The root directory's entries as a boot sector's parameters tell them, or
// 0 where `sector` holds none.
std::uint16_t rootEntries(const std::uint8_t* sector) {
  if (!realSector(sector[11] | sector[12] << 8)) return 0;
  return static_cast<std::uint16_t>(sector[17] | sector[18] << 8);
}

// The boot sector of `drive` (0 is A:), read by DOS (INT 25h), which
// DOSBox answers without reading, or else by the BIOS on a floppy drive.
std::uint16_t rootEntriesOnDisk(std::uint8_t drive, std::uint8_t* sector) {
  __builtin_memset(sector, 0, 4096);
  // INT 25h leaves the flags on the stack, and may change every register
  // but the segments.
  std::uint16_t ax = drive, bx = offsetOf(sector);
  asm volatile(
      "pushl %%ebp\n\t"
      "movw $1, %%cx\n\t"
      "xorw %%dx, %%dx\n\t"
      "int $0x25\n\t"
      "popw %%dx\n\t"
      "popl %%ebp"
      : "+a"(ax), "+b"(bx)
      :
      : "ecx", "edx", "esi", "edi", "cc", "memory");
  if (const std::uint16_t entries = rootEntries(sector); entries != 0 || drive > 1) return entries;
  // Cylinder 0, head 0, sector 1; a floppy's motor may need another try.
  for (int tries = 0; tries < 3; ++tries) {
    std::uint16_t status = 0x0201, at = offsetOf(sector);
    asm volatile("pushl %%ebp\n\tint $0x13\n\tpopl %%ebp"
                 : "+a"(status), "+b"(at)
                 : "c"(1), "d"(static_cast<std::uint16_t>(drive))
                 : "esi", "edi", "cc", "memory");
    if ((status >> 8) == 0) break;
  }
  return rootEntries(sector);
}

}  // namespace

void rootDirectory(std::uint16_t& capacity, std::uint16_t& used, std::uint8_t* sector) {
  capacity = 0;
  used = 0;
  // The current directory, without the drive and the leading backslash
  // (function 47h): empty at the root.
  char current[64];
  regs.si = offsetOf(current);
  if (call(0x4700) != 0 || current[0] != '\0') return;
  // The drive parameter block, at DS:BX: the drive (0 is A:) at 0, the
  // bytes per sector at 2, the root directory's entries at 9. DOSBox hands
  // out a block of nothing but zeros.
  call(0x1900);
  const auto number = static_cast<std::uint8_t>(regs.ax & 0xFF);
  std::uint16_t ax = 0x3200, dx = 0, bx = 0, bytes = 0, entries = 0;
  asm volatile(
      "pushw %%ds\n\t"
      "int $0x21\n\t"
      "movb (%%bx), %%dh\n\t"
      "movw 2(%%bx), %%cx\n\t"
      "movw 9(%%bx), %%di\n\t"
      "popw %%ds"
      : "+a"(ax), "+d"(dx), "+b"(bx), "=c"(bytes), "=D"(entries)
      :
      : "cc", "memory");
  if ((ax & 0xFF) != 0 || (dx >> 8) != number || !realSector(bytes)) {
    entries = rootEntriesOnDisk(number, sector);
  }
  if (entries == 0) return;
  capacity = entries;
  // Every entry but deleted ones: files, directories and the volume label.
  // DOSBox's search of a full root goes on past its end.
  const std::uint8_t* area = searchArea();
  static const char all[] = "*.*";
  for (std::uint16_t error =
           call(0x4E00, 0, kHidden | kSystem | kDirectory | kReadOnly | kArchive, offsetOf(all));
       error == 0 && used < capacity; error = call(0x4F00)) {
    ++used;
  }
  if (call(0x4E00, 0, kVolumeLabel, offsetOf(all)) == 0 && (area[0x15] & kVolumeLabel) != 0) ++used;
}

namespace {

// INT 10h with AX in, AX out; the BIOS may change BP, SI and DI.
std::uint16_t video(std::uint16_t ax, std::uint16_t bx = 0) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax), "+b"(bx)
               :
               : "ecx", "edx", "esi", "edi", "cc", "memory");
  return ax;
}

// A byte of the BIOS data area, at segment 40h.
std::uint8_t biosByte(std::uint16_t offset) {
  std::uint8_t value;
  asm volatile(
      "pushw %%es\n\t"
      "movw $0x40, %%ax\n\t"
      "movw %%ax, %%es\n\t"
      "movb %%es:(%%bx), %%al\n\t"
      "popw %%es"
      : "=&a"(value)
      : "b"(offset)
      : "memory");
  return value;
}

}  // namespace

std::uint8_t videoMode() {
  return static_cast<std::uint8_t>(video(0x0F00) & 0x7F);
}

void setVideoMode(std::uint8_t mode) {
  video(mode);
}

unsigned biosColumns() {
  return biosByte(0x4A) | static_cast<unsigned>(biosByte(0x4B)) << 8;
}

unsigned biosRows() {
  return biosByte(0x84) + 1u;
}

unsigned biosCharacterHeight() {
  return biosByte(0x85);
}

bool vgaPresent() {
  // Read display combination: only a VGA's BIOS knows the function.
  return (video(0x1A00) & 0xFF) == 0x1A;
}

std::uint8_t vgaRegister(std::uint16_t port, std::uint8_t index) {
  std::uint8_t value;
  asm volatile(
      "outb %%al, %%dx\n\t"
      "incw %%dx\n\t"
      "inb %%dx, %%al"
      : "=a"(value), "+d"(port)
      : "a"(index));
  return value;
}

namespace {

std::uint8_t miscOutput() {
  std::uint8_t value;
  asm volatile("inb %%dx, %%al" : "=a"(value) : "d"(static_cast<std::uint16_t>(0x3CC)));
  return value;
}

}  // namespace

std::uint16_t crtController() {
  return (miscOutput() & 1) != 0 ? 0x3D4 : 0x3B4;
}

void selectScanLines(unsigned lines) {
  // Function 12h, BL = 30h: AL = 0 for 200 lines, 1 for 350, 2 for 400.
  const unsigned al = lines <= 200 ? 0 : lines <= 350 ? 1 : 2;
  video(static_cast<std::uint16_t>(0x1200 | al), 0x30);
}

std::uint8_t modeSetOptions() {
  return biosByte(0x89);
}

void setModeSetOptions(std::uint8_t options) {
  asm volatile(
      "pushw %%es\n\t"
      "movw $0x40, %%bx\n\t"
      "movw %%bx, %%es\n\t"
      "movb %%al, %%es:0x89\n\t"
      "popw %%es"
      :
      : "a"(options)
      : "ebx", "memory");
}

void loadRomFont(unsigned height) {
  // Function 11h: 11h the 8 x 14 font, 12h the 8 x 8, 14h the 8 x 16, into
  // block 0; each sets the rows to fit.
  const std::uint16_t ax = height == 14 ? 0x1111 : height == 8 ? 0x1112 : 0x1114;
  video(ax, 0);
}

std::uint16_t create(const char* name, Handle& handle) {
  return handleFrom(0x3C00, name, handle);
}

std::uint16_t duplicateTo(Handle from, Handle to) {
  return call(0x4600, from, to);
}

}  // namespace dos

// Where execute keeps the stack pointer: DOS may change every register but
// CS and IP while the child runs.
extern "C" std::uint32_t trelvanSavedStack;
[[gnu::used]] std::uint32_t trelvanSavedStack;

namespace dos {

std::uint16_t execute(const char* program, const char* tail, std::uint8_t& status,
                      std::uint8_t& how) {
  std::uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  // The start-up code keeps the PSP's segment, which holds the FCBs.
  std::uint16_t psp;
  asm("movw %%cs:trelvanPspSegment, %0" : "=r"(psp));
  struct [[gnu::packed]] {
    std::uint16_t environment;  // 0: a copy of ours
    std::uint16_t tail[2];
    std::uint16_t fcb1[2];
    std::uint16_t fcb2[2];
  } block{0, {offsetOf(tail), segment}, {0x5C, psp}, {0x6C, psp}};
  std::uint16_t ax = 0x4B00;
  std::uint16_t bx = offsetOf(&block);
  std::uint8_t carry;
  asm volatile(
      "pushl %%ebp\n\t"
      "movl %%esp, trelvanSavedStack\n\t"
      "int $0x21\n\t"
      "movw %%cs:trelvanDataSegment, %%bx\n\t"
      "movw %%bx, %%ds\n\t"
      "movw %%bx, %%es\n\t"
      "movw %%bx, %%ss\n\t"
      "movl trelvanSavedStack, %%esp\n\t"
      "popl %%ebp\n\t"
      "setc %%cl"
      : "+a"(ax), "+b"(bx), "=c"(carry)
      : "d"(offsetOf(program))
      : "esi", "edi", "cc", "memory");
  if (carry != 0) return ax;
  call(0x4D00);
  status = static_cast<std::uint8_t>(regs.ax & 0xFF);
  how = static_cast<std::uint8_t>(regs.ax >> 8);
  return 0;
}

}  // namespace dos
