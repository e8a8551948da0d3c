// SPDX-License-Identifier: MIT
// MS-DOS's own services (INT 21h) for TRELVAN.EXE, the program that runs on
// DOS itself. Each call returns 0 or DOS's error code; nothing else is kept
// between calls. Names are ASCIIZ strings in the program's one segment.
#ifndef TRELVAN_DOS_DOS_H_
#define TRELVAN_DOS_DOS_H_

#include <cstdint>

namespace dos {

using Handle = std::uint16_t;
inline constexpr Handle kStandardInput = 0;
inline constexpr Handle kStandardOutput = 1;
inline constexpr Handle kStandardError = 2;

// DOS's error codes (extended error codes, function 59h) that the program
// names.
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kInvalidHandle = 6;
inline constexpr std::uint16_t kInvalidDrive = 15;
inline constexpr std::uint16_t kNoMoreFiles = 18;  // a search found nothing (more)
inline constexpr std::uint16_t kWriteProtected = 19;
inline constexpr std::uint16_t kDriveNotReady = 21;
inline constexpr std::uint16_t kWriteFault = 29;
inline constexpr std::uint16_t kReadFault = 30;
inline constexpr std::uint16_t kGeneralFailure = 31;
inline constexpr std::uint16_t kSharingViolation = 32;
inline constexpr std::uint16_t kLockViolation = 33;
inline constexpr std::uint16_t kDiskFullError = 39;
inline constexpr std::uint16_t kFileExists = 80;
inline constexpr std::uint16_t kCannotMakeEntry = 82;
// Ours: a write that DOS took only in part, which means the disk is full.
inline constexpr std::uint16_t kDiskFull = 0x100;

// File attributes.
inline constexpr std::uint16_t kReadOnly = 0x01;
inline constexpr std::uint16_t kHidden = 0x02;
inline constexpr std::uint16_t kSystem = 0x04;
inline constexpr std::uint16_t kVolumeLabel = 0x08;
inline constexpr std::uint16_t kDirectory = 0x10;
inline constexpr std::uint16_t kArchive = 0x20;

// True on DOS 3.3 or later, which commits files (function 68h).
bool versionAtLeast33();

// Shows a "$"-terminated text on standard output (function 09h).
void showText(const char* dollarTerminated);

// Waits for one key at the console without echo (function 08h). Ctrl-C
// or Ctrl-Break here runs the break handler where DOS checks for them.
std::uint8_t readKeyQuietly();

// Takes the BIOS's Ctrl-Break flag (bit 7 of 0040:0071): true when it was
// set, and it is clear again. A BIOS sets it at Ctrl-Break, and leaves the
// key 0000h, which a DOS that is not told of the break hands over as 00h.
bool takeBreakFlag();

// Shows one character on standard output (function 02h).
void showCharacter(char c);

// What standard input is (IOCTL 4400h): the console device, that is the
// keyboard; the NUL device, which a read may wait on for ever where it
// should find nothing; or a file or another device.
enum class Input { Console, Nul, File };
Input input();

// Puts the program's own break handler (INT 23h) in place; DOS puts its
// own back when the program ends. While `cancellable`, a Ctrl-C or
// Ctrl-Break that DOS notices ends the program with status 1 after
// kStoppedText on standard error; otherwise it is ignored.
void catchBreak();
void setCancellable(bool cancellable);

// Ends the program with `status` (function 4Ch).
[[noreturn]] void exit(std::uint8_t status);

// What the break handler says.
extern "C" const char kStoppedText[];

// The command line's tail as DOS keeps it in the PSP: `length` bytes, at
// most 127 and none from its CR on.
const char* commandTail(std::uint8_t& length);

std::uint16_t open(const char* name, bool forWriting, Handle& handle);
// Creates a file with `attributes` that must not exist yet (function 5Bh):
// kFileExists if it does, so that it also serves as a lock.
std::uint16_t createNew(const char* name, std::uint16_t attributes, Handle& handle);
// Reads up to `length` bytes; `got` is short only at the end of the file.
std::uint16_t read(Handle handle, void* buffer, std::uint16_t length, std::uint16_t& got);
// Writes all `length` bytes (more than 0), or fails: kDiskFull when DOS
// took only part of them.
std::uint16_t write(Handle handle, const void* buffer, std::uint16_t length);
// Puts the file's data and directory entry on the disk (function 68h).
std::uint16_t commit(Handle handle);
std::uint16_t close(Handle handle);
std::uint16_t rename(const char* from, const char* to);
std::uint16_t remove(const char* name);

// Finds `name` among the current directory's entries, hidden and system
// ones included (function 4Eh): its attributes and its size in bytes.
std::uint16_t find(const char* name, std::uint16_t& attributes, std::uint32_t& size);
// The name the last find found, as DOS spells it; valid until the next one.
const char* foundName();

// The default drive's free space (function 36h), in clusters of
// `clusterBytes`.
std::uint16_t freeSpace(std::uint32_t& clusterBytes, std::uint32_t& freeClusters);

// Where the current directory is the root of a FAT drive, the most entries
// its root directory holds and how many it holds now; `capacity` is 0
// elsewhere, or where nothing tells it. The drive parameter block (function
// 32h) tells it; where it says nothing (DOSBox's), the boot sector does,
// read by INT 25h or, on a floppy drive, the BIOS (INT 13h) into `sector`
// (4,096 bytes).
void rootDirectory(std::uint16_t& capacity, std::uint16_t& used, std::uint8_t* sector);

// The video BIOS (INT 10h): the current mode, setting a mode, and the
// screen's size as the BIOS keeps it in its data area (0040:004Ah columns,
// 0040:0084h rows less one).
std::uint8_t videoMode();
void setVideoMode(std::uint8_t mode);
unsigned biosColumns();
unsigned biosRows();
// The character height in scan lines (0040:0085h).
unsigned biosCharacterHeight();
// True when a VGA's BIOS answers (function 1Ah).
bool vgaPresent();
// A register of one of the VGA's groups at `port`, its index port, the
// data at the next: 3C4h the sequencer, 3CEh the graphics controller, or
// crtController()'s.
std::uint8_t vgaRegister(std::uint16_t port, std::uint8_t index);
// The CRT controller's index port: 3D4h, or 3B4h where the miscellaneous
// output register (read at 3CCh) has its bit 0 clear.
std::uint16_t crtController();
// The scan lines of the next text mode set (function 12h): 200 for up to
// 200, 350 for up to 350, otherwise 400.
void selectScanLines(unsigned lines);
// The VGA BIOS's mode-set options (0040:0089h), where function 12h keeps
// the scan lines chosen for the next mode set.
std::uint8_t modeSetOptions();
void setModeSetOptions(std::uint8_t options);
// Loads the ROM's font of `height` lines (8, 14 or 16) into the text mode,
// which takes the rows that fit (function 11h).
void loadRomFont(unsigned height);

// For tools that run other programs (the tests' own), not for TRELVAN.EXE.
// Creates or truncates a file (function 3Ch).
std::uint16_t create(const char* name, Handle& handle);
// Makes `to` a second handle for what `from` refers to (function 46h).
std::uint16_t duplicateTo(Handle from, Handle to);
// Runs `program` (a full name) with `tail` (its length byte, the text, CR)
// and waits for it (function 4B00h); then `status` is its exit status and
// `how` how it ended: 0 normally, 1 by Ctrl-C, 2 by a critical error.
std::uint16_t execute(const char* program, const char* tail, std::uint8_t& status,
                      std::uint8_t& how);

}  // namespace dos

#endif  // TRELVAN_DOS_DOS_H_
