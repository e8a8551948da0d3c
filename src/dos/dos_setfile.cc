// SPDX-License-Identifier: MIT
#include "dos/dos_setfile.h"

#include "core/leftovers.h"
#include "core/store.h"
#include "engine/survey.h"

namespace dos {
namespace {

// The image's size as DOS calls take it.
constexpr std::uint16_t kImageSize = engine::kImageSize;

// The attributes that the new file takes over.
constexpr std::uint16_t kKept = dos::kHidden | dos::kSystem | dos::kArchive;

DosFailure fail(const char* subject, const char* reason, std::uint16_t error = 0) {
  return DosFailure{subject, reason, error};
}

// The tail of 123.SET on its way into the new file, the files read back,
// and a boot sector: the image stays as it is until 123.SET holds it.
constexpr std::uint16_t kChunk = 4096;
std::uint8_t chunk[kChunk];

// What to do about a directory without a free entry.
constexpr char kMakeRoom[] =
    "; delete a file from it, or move LOTUS 123 into a subdirectory, then run TRELVAN again";

// The words of a refusal that the core puts, which outlive the call.
char reasonText[400];
core::Sink reasonSink(reasonText, sizeof reasonText - 1);

// A failure about `subject` for what reasonSink holds.
DosFailure failWithReason(const char* subject) {
  reasonText[reasonSink.size()] = '\0';
  return fail(subject, reasonText);
}

// Fills the image from `handle`'s next bytes, zero after its end.
std::uint16_t readImage(dos::Handle handle, std::uint8_t* image) {
  std::uint16_t got = 0;
  const std::uint16_t e = dos::read(handle, image, kImageSize, got);
  for (std::uint16_t i = got; i < kImageSize; ++i) image[i] = 0;
  return e;
}

// True when the file `longer` starts with all the bytes of `file`,
// compared through the image's halves.
[[gnu::noinline]] bool startsWith(const char* longer, const core::Leftover& file,
                                  std::uint8_t* image) {
  constexpr std::uint16_t kHalf = kImageSize / 2;
  const char* names[] = {longer, file.name};
  dos::Handle handles[2];
  unsigned char opened = 0;
  while (opened < 2 && dos::open(names[opened], false, handles[opened]) == 0) ++opened;
  bool same = opened == 2;
  for (std::uint32_t left = file.size; same && left != 0;) {
    const std::uint16_t want = left < kHalf ? static_cast<std::uint16_t>(left) : kHalf;
    std::uint16_t got[2] = {};
    same = dos::read(handles[0], image, want, got[0]) == 0 &&
           dos::read(handles[1], image + kHalf, want, got[1]) == 0 && got[0] == want &&
           got[1] == want && __builtin_memcmp(image, image + kHalf, want) == 0;
    left -= want;
  }
  while (opened > 0) dos::close(handles[--opened]);
  return same;
}

// Finds `name`; when it is there, puts what it holds into `file`, read
// through the image, with its name as DOS's search spells it in `spelled`,
// and whether it is a partial copy of `longer` (`longerSize` bytes long;
// none when 0). Returns whether it is there.
[[gnu::noinline]] bool readLeftover(const char* name, core::Leftover& file, char* spelled,
                                    const char* longer, std::uint32_t longerSize,
                                    std::uint8_t* image) {
  std::uint16_t attributes = 0;
  std::uint32_t size = 0;
  if (dos::find(name, attributes, size) != 0) return false;
  __builtin_memcpy(spelled, dos::foundName(), 13);
  file.name = spelled;
  file.size = size;
  dos::Handle handle = 0;
  if ((attributes & dos::kDirectory) != 0) {
    file.entry = core::Entry::Directory;
  } else if (dos::open(spelled, false, handle) == 0) {
    file.readable = readImage(handle, image) == 0;
    dos::close(handle);
    file.assessment = engine::assess(engine::surveyImage(engine::ConstImage(image, kImageSize)));
    if (longerSize > size && startsWith(longer, file, image)) {
      file.copyOf = longer;
    }
  }
  return true;
}

// What is left beside 123.SET (`setSize` bytes long, 0 when it is not there), or
// in the way of the new file, read through the image. 123SET.OLD may be a
// partial copy of 123.SET; 123SET.NEW of 123.SET or, without it, of
// 123SET.OLD; 123.SET of the first of them.
DosFailure leftovers(bool setExists, std::uint32_t setSize, std::uint8_t* image) {
  // The leftovers, then 123.SET itself, which may hold less than they do:
  // read as they are, and compared with the first of them.
  core::Leftover found[3];
  char spelled[3][13];
  const char* set = setExists ? core::kSetFileName : nullptr;
  const int count = readLeftover(core::kOldFileName, found[0], spelled[0], set, setSize, image);
  if (!setExists && count != 0) {
    set = spelled[0];
    setSize = found[0].size;
  }
  const int total =
      count + readLeftover(core::kNewFileName, found[count], spelled[count], set, setSize, image);
  if (setExists && total != 0) {
    readLeftover(core::kSetFileName, found[2], spelled[2], found[0].name, found[0].size, image);
  }
  reasonSink.clear();
  const core::Beside beside{setExists ? &found[2] : nullptr, found, total};
  // Words are put only where something stops the run, whether or not
  // 123.SET could be found again to be read.
  core::leftoverRefusal(reasonSink, beside, "then run TRELVAN again");
  if (reasonSink.size() == 0) return {};
  return failWithReason(core::kSetFileName);
}

// The new file takes whole clusters, and the old one stays until it is
// written.
DosFailure room(std::uint32_t size) {
  const std::uint32_t newSize = size > kImageSize ? size : kImageSize;
  std::uint32_t clusterBytes = 0, freeClusters = 0;
  // A disk that does not tell is left to the store to find out; a failed
  // write leaves 123.SET as it was.
  if (dos::freeSpace(clusterBytes, freeClusters) != 0 || clusterBytes == 0) return {};
  const std::uint32_t clusters = (newSize + clusterBytes - 1) / clusterBytes;
  if (clusters <= freeClusters) return {};
  DosFailure f;
  f.subject = core::kSetFileName;
  f.needed = clusters * clusterBytes;
  f.available = freeClusters * clusterBytes;
  return f;
}

// Finds 123.SET and checks it for `intent`, reading leftovers through the
// image.
DosFailure inspect(DosIntent intent, std::uint16_t& attributes, std::uint32_t& size,
                   std::uint8_t* image) {
  // DOSBox shows a second spelling in a host folder (123.set beside
  // 123.SET) as 123~1.SET, and its renames take either.
  const bool twoSpellings = dos::find("123~*.SET", attributes, size) == 0;
  const std::uint16_t error = dos::find(core::kSetFileName, attributes, size);
  if (error != 0 && error != dos::kFileNotFound) {
    return fail(core::kSetFileName, "cannot look it up", error);
  }
  if (error != 0 || intent != DosIntent::Read) {
    if (DosFailure f = leftovers(error == 0, size, image); !f.ok()) return f;
  }
  if (error != 0) return fail(core::kSetFileName, "no such file in the current directory");
  if ((attributes & (dos::kDirectory | dos::kVolumeLabel)) != 0) {
    return fail(core::kSetFileName, "not a file: it is a directory");
  }
  if (twoSpellings) return fail(core::kSetFileName, core::kTwoSpellingsText);
  if (intent == DosIntent::Read) return {};
  if ((attributes & dos::kReadOnly) != 0) {
    reasonSink.clear();
    core::readOnly(reasonSink, intent == DosIntent::Undo);
    reasonSink.put(
        "; ATTRIB -R 123.SET allows the change (in DOSBox, which has no ATTRIB, make the file "
        "writable on the host)");
    return failWithReason(core::kSetFileName);
  }
  // A root directory has a fixed number of entries, and the new file
  // takes one until it has 123.SET's name.
  std::uint16_t capacity = 0, used = 0;
  dos::rootDirectory(capacity, used, chunk);
  if (capacity != 0 && used >= capacity) {
    reasonSink.clear();
    reasonSink.put("the root directory is full: it holds ");
    reasonSink.number(used);
    reasonSink.put(" entries of ");
    reasonSink.number(capacity);
    reasonSink.put(", and the new file, 123SET.NEW, needs one more");
    reasonSink.put(kMakeRoom);
    return failWithReason(core::kSetFileName);
  }
  return room(size);
}

}  // namespace

DosSetFile::~DosSetFile() {
  if (open) dos::close(handle);
  if (newOpen) dos::close(newHandle);
  if (newExists) dos::remove(core::kNewFileName);
}

DosFailure checkDosSetFile(DosIntent intent, std::uint8_t* image) {
  std::uint16_t attributes = 0;
  std::uint32_t size = 0;
  return inspect(intent, attributes, size, image);
}

DosFailure leftoversBeside(const DosSetFile& file, std::uint8_t* image) {
  return leftovers(true, file.size, image);
}

DosFailure openDosSetFile(DosSetFile& file, DosIntent intent, std::uint8_t* image) {
  if (DosFailure f = inspect(intent, file.attributes, file.size, image); !f.ok()) return f;
  if (const std::uint16_t e = dos::open(core::kSetFileName, false, file.handle); e != 0) {
    return fail(core::kSetFileName, "cannot open", e);
  }
  file.open = true;
  return {};
}

DosFailure loadDosSetFile(DosSetFile& file, std::uint8_t* image) {
  if (const std::uint16_t e = readImage(file.handle, image); e != 0) {
    return fail(core::kSetFileName, "read failed", e);
  }
  return {};
}

namespace {

// What went wrong in the store's steps, each of which returns false then.
DosFailure failure;

[[gnu::noinline]] bool stop(const DosFailure& f) {
  failure = f;
  return false;
}

// A step that failed on the way to replacing 123.SET, which is as it was.
[[gnu::noinline]] bool stopUnchanged(const char* subject, const char* reason,
                                     std::uint16_t error = 0) {
  failure = DosFailure{subject, reason, error};
  failure.unchanged = true;
  return false;
}

// Another program changed 123.SET while this run wrote it.
bool stopChanged() {
  reasonSink.clear();
  core::changedMeanwhile(reasonSink, true, "TRELVAN", "TRELVAN /C");
  return stop(failWithReason(core::kSetFileName));
}

// What is left beside 123.SET where DOS found `name`: a run's file, as the
// listing shows it, or one it does not show, and then the listing is stale.
bool stopFound(const char* name, std::uint32_t setSize, std::uint8_t* image) {
  if (DosFailure f = leftovers(true, setSize, image); !f.ok()) return stop(f);
  return stopUnchanged(name, core::kStaleListingText);
}

// True when the file `name` is `length` bytes long and begins with the
// image: what this run wrote, whatever DOS said of the calls that wrote it.
bool holds(const char* name, const std::uint8_t* image, std::uint32_t length) {
  dos::Handle handle = 0;
  if (dos::open(name, false, handle) != 0) return false;
  bool same = true;
  std::uint32_t at = 0;
  for (std::uint16_t got = kChunk; got == kChunk; at += got) {
    if (dos::read(handle, chunk, kChunk, got) != 0) {
      same = false;
      break;
    }
    // The chunks divide the image.
    if (at < kImageSize && __builtin_memcmp(chunk, image + at, got) != 0) same = false;
  }
  dos::close(handle);
  return same && at == length;
}

// Creates 123SET.NEW with 123.SET's attributes; it must not be there yet,
// whatever the listing showed.
bool createNew(DosSetFile& file, std::uint8_t* image) {
  // The attributes go with the new file from the start: DOSBox 0.74 cannot
  // change a file's attributes later, where DOS can.
  const std::uint16_t e =
      dos::createNew(core::kNewFileName, file.attributes & kKept, file.newHandle);
  if (e == dos::kFileExists) return stopFound(core::kNewFileName, file.size, image);
  // What DOS says of a directory without a free entry differs from one
  // DOS to the next ("file not found", "too many open files", "access
  // denied"), and is never the reason.
  if (e == dos::kFileNotFound || e == dos::kPathNotFound || e == dos::kTooManyOpenFiles ||
      e == dos::kAccessDenied || e == dos::kCannotMakeEntry) {
    reasonSink.clear();
    reasonSink.put(
        "cannot create the new file: the directory is likely full (a root directory holds a "
        "fixed number of entries), or write-protected");
    reasonSink.put(kMakeRoom);
    return stop(failWithReason(core::kNewFileName));
  }
  if (e != 0) return stopUnchanged(core::kNewFileName, "cannot create the new file", e);
  file.newOpen = true;
  file.newExists = true;
  return true;
}

// Writes the image, then 123.SET's bytes from 32,768 on, into 123SET.NEW,
// and closes both; `length` is what the new file holds then.
bool writeNew(DosSetFile& file, const std::uint8_t* image, std::uint32_t& length) {
  // The image, then what follows it: the load left 123.SET's handle at the
  // end of the image's bytes.
  length = 0;
  const std::uint8_t* bytes = image;
  for (std::uint16_t n = kImageSize; n != 0; bytes = chunk) {
    if (const std::uint16_t e = dos::write(file.newHandle, bytes, n); e != 0) {
      return stopUnchanged(core::kNewFileName, "write failed", e);
    }
    length += n;
    if (const std::uint16_t e = dos::read(file.handle, chunk, kChunk, n); e != 0) {
      return stopUnchanged(core::kSetFileName, "read failed", e);
    }
  }
  std::uint16_t e = dos::commit(file.newHandle);
  file.newOpen = false;
  if (const std::uint16_t closed = dos::close(file.newHandle); e == 0) e = closed;
  if (e != 0) return stopUnchanged(core::kNewFileName, "write failed", e);
  file.open = false;
  dos::close(file.handle);
  return true;
}

// Moves 123.SET aside as 123SET.OLD and 123SET.NEW into its place; where
// the second rename fails, 123SET.OLD goes back. A rename that fails is
// named for its likely causes, never for DOS's reason.
bool swap(DosSetFile& file, std::uint8_t* image) {
  if (dos::rename(core::kSetFileName, core::kOldFileName) != 0) {
    return stop(fail(core::kSetFileName, core::kRenameRefusedText));
  }
  if (dos::rename(core::kNewFileName, core::kSetFileName) == 0) {
    file.newExists = false;
    return true;
  }
  if (dos::rename(core::kOldFileName, core::kSetFileName) == 0) {
    return stop(fail(core::kNewFileName, core::kRenameRefusedText));
  }
  // Both are complete: leave them for the user rather than lose one, with
  // the words of a run stopped halfway (where the listing shows them).
  file.newExists = false;
  DosFailure f = leftovers(false, 0, image);
  if (f.ok()) f = fail(core::kNewFileName, core::kRenameRefusedText);
  return stop(f);
}

bool store(DosSetFile& file, std::uint8_t* image, bool& converted) {
  std::uint32_t length = 0;
  if (!createNew(file, image) || !writeNew(file, image, length)) return false;
  if (!swap(file, image)) return false;
  // 123SET.OLD stays where 123.SET is not what this run wrote: it may be
  // the only whole file, and the next run says what it holds.
  if (!holds(core::kSetFileName, image, length)) return stopChanged();
  converted = true;
  if (const std::uint16_t e = dos::remove(core::kOldFileName); e != 0) {
    return stop(fail(core::kOldFileName,
                     "warning: converted, but 123SET.OLD, which holds 123.SET as it was, could "
                     "not be deleted; delete it",
                     e));
  }
  return true;
}

}  // namespace

DosFailure storeDosSetFile(DosSetFile& file, std::uint8_t* image, bool& converted) {
  converted = false;
  if (!store(file, image, converted)) return failure;
  return {};
}

const char* dosErrorText(std::uint16_t error) {
  switch (error) {
    case dos::kFileNotFound:
      return "file not found";
    case dos::kPathNotFound:
      return "path not found";
    case dos::kTooManyOpenFiles:
      return "too many open files";
    case dos::kAccessDenied:
      return "access denied";
    case dos::kInvalidHandle:
      return "invalid handle";
    case dos::kInvalidDrive:
      return "invalid drive";
    case dos::kWriteProtected:
      return "disk write-protected";
    case dos::kDriveNotReady:
      return "drive not ready";
    case dos::kWriteFault:
      return "write fault";
    case dos::kReadFault:
      return "read fault";
    case dos::kGeneralFailure:
      return "general failure";
    case dos::kSharingViolation:
      return "sharing violation";
    case dos::kLockViolation:
      return "lock violation";
    case dos::kDiskFullError:
    case dos::kDiskFull:
      return "disk full";
    case dos::kFileExists:
      return "file exists";
    case dos::kCannotMakeEntry:
      return "cannot make a directory entry";
    default:
      return nullptr;
  }
}

}  // namespace dos
