// SPDX-License-Identifier: MIT
// 123.SET on MS-DOS: in the current directory of the default drive, read
// into the image and replaced so that at every moment a complete old or a
// complete new file exists.
//
// DOS cannot rename over a file, so a store goes: the new content into
// 123SET.NEW (created only if it does not exist, so it is also the lock),
// committed, closed and read back; 123.SET renamed to 123SET.OLD;
// 123SET.NEW renamed to 123.SET, which is read back; 123SET.OLD deleted. A
// run that finds either name left over says which file holds what and
// refuses to go on. The folder's listing may be stale (DOSBox caches a host
// folder's): where DOS finds a file that the listing does not show, the run
// refuses and leaves every file as it was.
#ifndef TRELVAN_DOS_DOS_SETFILE_H_
#define TRELVAN_DOS_DOS_SETFILE_H_

#include <cstdint>

#include "core/flow.h"
#include "core/names.h"
#include "dos/dos.h"
#include "engine/patch.h"

namespace dos {

// What went wrong: the file it is about, why, and DOS's error code (0 when
// DOS reported none). `reason` is null when nothing went wrong. A disk
// without room for the new file has `needed` and `available` set, in bytes,
// and no reason of its own: the core words it.
struct DosFailure {
  const char* subject = nullptr;
  const char* reason = nullptr;
  std::uint16_t error = 0;
  std::uint32_t needed = 0;
  std::uint32_t available = 0;
  bool unchanged = false;  // the reason goes on "; 123.SET is unchanged"
  bool noRoom() const { return needed != 0; }
  bool ok() const { return reason == nullptr && !noRoom(); }
};

// What a run will do with 123.SET. A read takes a read-only file and leaves
// the files of a stopped run alone, once 123.SET is there.
using DosIntent = core::Intent;

// The open 123.SET and the new file while it is being written. Going out of
// scope closes both and deletes a new file that did not take 123.SET's
// place.
struct DosSetFile {
  dos::Handle handle = 0;
  bool open = false;
  dos::Handle newHandle = 0;
  bool newOpen = false;
  bool newExists = false;
  std::uint16_t attributes = 0;  // 123.SET's, as found
  std::uint32_t size = 0;

  DosSetFile() = default;
  DosSetFile(const DosSetFile&) = delete;
  DosSetFile& operator=(const DosSetFile&) = delete;
  ~DosSetFile();
};

// Checks for a missing 123.SET, one that is not a file or one that
// answers to two files (two spellings on a host); to change it,
// also for a read-only 123.SET, for files left by a stopped run and for a
// disk without room for the new file (where DOS cannot tell the free
// space, the store finds out: 123.SET stays whole). Opens only the files
// of a run that are there, and 123.SET to compare them with, reading them
// through `image` (engine::kImageSize bytes), which they spend.
DosFailure checkDosSetFile(DosIntent intent, std::uint8_t* image);

// The files that a stopped run left beside 123.SET, which is there, and
// what each holds: a failure that names them, or none. Spends `image`.
DosFailure leftoversBeside(const DosSetFile& file, std::uint8_t* image);

// checkDosSetFile, then opens 123.SET for reading.
DosFailure openDosSetFile(DosSetFile& file, DosIntent intent, std::uint8_t* image);

// Fills `image` (engine::kImageSize bytes) with the file's first bytes, zero
// after its end; the file's position is left after them, where the store
// goes on reading.
DosFailure loadDosSetFile(DosSetFile& file, std::uint8_t* image);

// Replaces 123.SET with `image` followed by its bytes from 32,768 on, and
// gives the new file 123.SET's hidden, system and archive attributes. On a
// failure 123.SET is as it was, and no file of this run's is left unless
// the message says so. Success means that 123.SET, read back, was the new
// file's length and began with the image. A success whose last step failed
// (deleting 123SET.OLD) comes back as a failure with `converted` set.
// Where another run's files are in the way, they are read through the
// image, which is spent then.
DosFailure storeDosSetFile(DosSetFile& file, std::uint8_t* image, bool& converted);

// DOS's words for an error code.
const char* dosErrorText(std::uint16_t error);

}  // namespace dos

#endif  // TRELVAN_DOS_DOS_SETFILE_H_
