// SPDX-License-Identifier: MIT
#include "host/setfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/report.h"
#include "core/store.h"
#include "host/platform/errors.h"
#include "host/platform/paths.h"
#include "host/platform/signals.h"

namespace setfile {
namespace {

using patch::kImageSize;
using platform::FileKind;

// Bytes of the tail copied at a time; memory stays flat whatever the size.
constexpr std::size_t kChunk = 64 * 1024;

bool sameIgnoringAsciiCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

Failure fail(Problem problem, int error, const std::string& path) {
  Failure f;
  f.problem = problem;
  f.error = error;
  f.path = path;
  return f;
}

Failure notRegular(const std::string& path, FileKind kind) {
  Failure f = fail(Problem::NotRegular, 0, path);
  f.kind = kind;
  return f;
}

core::Entry entryAt(const std::string& path) {
  platform::FileInfo info;
  bool isLink = false;
  if (platform::inspect(path, info, isLink) != 0) {
    // A link to nothing is in the way all the same.
    return platform::exists(path) || isLink ? core::Entry::File : core::Entry::None;
  }
  return info.kind == FileKind::Directory ? core::Entry::Directory : core::Entry::File;
}

// Leftover with the words the core gives, about the file they name.
Failure leftover(const core::Beside& beside, const std::string& directory, const std::string& shown,
                 const std::string& olderLock) {
  // Only what they are about; describe() puts the words.
  core::Sink none(nullptr, 0);
  const core::About about = core::leftoverRefusal(none, beside, "trelvan");
  if (about == core::About::None) return {};
  const std::string path = about == core::About::Set ? shown
                           : about == core::About::OlderLock
                               ? olderLock
                               : platform::joinPath(directory, core::nameOf(about));
  Failure f = fail(Problem::Leftover, 0, path);
  f.beside = beside;
  return f;
}

bool allZero(const unsigned char* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

}  // namespace

// The helpers that need what a SetFile keeps.
struct Access {
  // Copies the source's bytes from kImageSize to its end into the lock file,
  // leaving holes where the source has runs of zero. Returns the new length.
  static Failure copyTail(SetFile& file, std::uint64_t& length) {
    static unsigned char chunk[kChunk];
    std::uint64_t offset = kImageSize;
    for (;;) {
      std::size_t got = 0;
      if (const int e = platform::readAt(file.fd_, offset, chunk, kChunk, got); e != 0) {
        return fail(Problem::ReadFailed, e, file.shown_);
      }
      if (got == 0) break;
      if (!allZero(chunk, got)) {
        if (const int e = platform::writeAt(file.lockFd_, offset, chunk, got); e != 0) {
          return fail(Problem::WriteFailed, e, file.lockShown_);
        }
      }
      offset += got;
      if (got < kChunk) break;
    }
    length = offset;
    return {};
  }

  // Reads back the file at `path`: it must be the file `written` names,
  // `length` bytes long, its first bytes the image's. Otherwise another
  // program changed it, and a failure says so.
  static Failure readBack(const SetFile& file, const std::string& path,
                          const platform::FileId& written, const SetFileImage& image,
                          std::uint64_t length, bool placed) {
    static unsigned char found[kImageSize];
    Failure changed = fail(Problem::ChangedMeanwhile, 0, file.shown_);
    changed.placed = placed;
    platform::Fd fd = platform::kNoFd;
    if (platform::openForReading(path, fd) != 0) return changed;
    platform::FileId id;
    platform::FileInfo info;
    std::size_t got = 0;
    const bool same = platform::identify(fd, id) == 0 && id == written &&
                      platform::inspectOpen(fd, info) == 0 && info.size == length &&
                      platform::readAt(fd, 0, found, kImageSize, got) == 0 && got == kImageSize &&
                      std::memcmp(found, image.bytes, kImageSize) == 0;
    platform::closeFile(fd);
    return same ? Failure{} : changed;
  }

  // Opens the file that holds the bytes and checks that it is still a regular
  // file.
  static Failure openBytes(SetFile& file) {
    platform::closeFile(file.fd_);
    if (const int e = platform::openForReading(file.path_, file.fd_); e != 0) {
      return fail(e == EACCES ? Problem::NotReadable : Problem::CannotOpen, e, file.shown_);
    }
    platform::FileInfo opened;
    if (const int e = platform::inspectOpen(file.fd_, opened); e != 0) {
      return fail(Problem::CannotOpen, e, file.shown_);
    }
    if (opened.kind != FileKind::Regular) return notRegular(file.shown_, opened.kind);
    file.info_ = opened;
    return {};
  }
};

SetFile::SetFile(SetFile&& other) noexcept {
  *this = std::move(other);
}

SetFile& SetFile::operator=(SetFile&& other) noexcept {
  if (this == &other) return *this;
  release();
  shown_ = std::move(other.shown_);
  directory_ = std::move(other.directory_);
  beside_ = other.beside_;
  path_ = std::move(other.path_);
  home_ = std::move(other.home_);
  lockPath_ = std::move(other.lockPath_);
  lockShown_ = std::move(other.lockShown_);
  info_ = other.info_;
  length_ = other.length_;
  fd_ = std::exchange(other.fd_, platform::kNoFd);
  lockFd_ = std::exchange(other.lockFd_, platform::kNoFd);
  locked_ = std::exchange(other.locked_, false);
  holding_ = std::exchange(other.holding_, false);
  return *this;
}

SetFile::~SetFile() {
  release();
}

void SetFile::release() {
  platform::closeFile(fd_);
  platform::closeFile(lockFd_);
  if (locked_) platform::removeFile(lockPath_);
  locked_ = false;
  if (holding_) platform::releaseTermination();
  holding_ = false;
}

Failure findSetFile(const std::string& directory, SetFile& file) {
  file = SetFile{};
  const std::string dir = directory.empty() ? "." : directory;

  std::vector<std::string> entries;
  if (const int e = platform::listDirectory(dir, entries); e != 0) {
    return fail(Problem::CannotList, e, dir);
  }
  std::vector<std::string> matches;
  file.directory_ = directory;
  for (const std::string& name : entries) {
    if (sameIgnoringAsciiCase(name, core::kSetFileName)) matches.push_back(name);
    if (sameIgnoringAsciiCase(name, core::kNewFileName)) {
      file.beside_.fresh = entryAt(platform::joinPath(dir, name));
    }
    if (sameIgnoringAsciiCase(name, core::kOldFileName)) {
      file.beside_.old = entryAt(platform::joinPath(dir, name));
    }
  }
  std::sort(matches.begin(), matches.end());
  if (matches.empty()) {
    file.beside_.set = false;
    const std::string shown = platform::joinPath(directory, core::kSetFileName);
    if (Failure f = leftover(file.beside_, directory, shown, ""); !f.ok()) return f;
  }
  if (matches.size() != 1) {
    Failure f = fail(matches.empty() ? Problem::Missing : Problem::Ambiguous, 0,
                     platform::joinPath(directory, core::kSetFileName));
    f.names = matches;
    if (platform::resolve(dir, f.where) != 0) f.where = dir;
    return f;
  }

  file.shown_ = platform::joinPath(directory, matches[0]);
  bool isLink = false;
  if (const int e = platform::inspect(file.shown_, file.info_, isLink); e != 0) {
    return fail(e == ENOENT ? Problem::DanglingLink : Problem::CannotOpen, e, file.shown_);
  }
  if (file.info_.kind != FileKind::Regular) return notRegular(file.shown_, file.info_.kind);
  // A link stays a link: the new bytes replace the file it points to.
  file.path_ = file.shown_;
  if (isLink) {
    if (const int e = platform::resolve(file.shown_, file.path_); e != 0) {
      return fail(Problem::CannotOpen, e, file.shown_);
    }
  }
  file.home_ = isLink ? platform::parentOf(file.path_) : dir;
  file.lockPath_ = platform::joinPath(file.home_, core::kNewFileName);
  file.lockShown_ = isLink ? file.lockPath_ : platform::joinPath(directory, core::kNewFileName);
  file.beside_.olderLock = platform::exists(file.path_ + ".lock");
  return {};
}

// ... and the checks.
struct Checks {
  // The new file is written beside the old one, which stays until the
  // rename: the disk must hold it whole, in whole blocks.
  static Failure checkRoom(const SetFile& file) {
    std::uint64_t available = 0, blockSize = 0;
    // A file system that does not tell is left to the write to find out.
    if (platform::freeSpace(file.home_, available, blockSize) != 0 || blockSize == 0) return {};
    const std::uint64_t size = file.info_.size > kImageSize ? file.info_.size : kImageSize;
    const std::uint64_t needed = (size + blockSize - 1) / blockSize * blockSize;
    if (needed <= available) return {};
    Failure f = fail(Problem::NoRoom, 0, file.shown_);
    f.needed = needed;
    f.available = available;
    return f;
  }

  // The checks of checkSetFile on a file that was found.
  static Failure checkFound(const SetFile& file, Intent intent) {
    if (const int e = platform::checkAccess(file.path_, false); e != 0) {
      return fail(e == EACCES ? Problem::NotReadable : Problem::CannotOpen, e, file.shown_);
    }
    if (intent == Intent::Read) return {};
    if (const int e = platform::checkAccess(file.path_, true); e != 0) {
      Failure f = fail(Problem::ReadOnly, e, file.shown_);
      f.undo = intent == Intent::Undo;
      return f;
    }
    if (!platform::canKeepOwner(file.info_)) {
      Failure f = fail(Problem::NotOwner, EPERM, file.shown_);
      f.id = file.info_.uid;
      return f;
    }
    if (const int e = platform::checkFolderWritable(file.home_); e != 0) {
      Failure f = fail(Problem::FolderNotWritable, e, file.shown_);
      f.where = file.home_;
      return f;
    }
    if (Failure f = leftoversBeside(file); !f.ok()) return f;
    return checkRoom(file);
  }
};

Failure checkSetFile(const std::string& directory, Intent intent) {
  SetFile file;
  if (Failure f = findSetFile(directory, file); !f.ok()) return f;
  return Checks::checkFound(file, intent);
}

Failure leftoversBeside(const SetFile& file) {
  const bool isLink = file.path_ != file.shown_;
  return leftover(file.beside_, file.directory_, file.shown_,
                  isLink ? file.path_ + ".lock" : file.shown_ + ".lock");
}

Failure openSetFile(const std::string& directory, SetFile& file, Intent intent) {
  if (Failure f = findSetFile(directory, file); !f.ok()) return f;
  if (Failure f = Checks::checkFound(file, intent); !f.ok()) return f;
  return Access::openBytes(file);
}

Failure lockSetFile(SetFile& file) {
  if (Failure f = leftoversBeside(file); !f.ok()) return f;
  if (!file.holding_) platform::holdTermination();
  file.holding_ = true;
  if (const int e = platform::createExclusive(file.lockPath_, file.lockFd_); e != 0) {
    if (e != EEXIST) return fail(Problem::CannotLock, e, file.lockShown_);
    // Another run took it since the checks.
    core::Beside beside;
    beside.fresh = entryAt(file.lockPath_);
    if (beside.fresh == core::Entry::None) beside.fresh = core::Entry::File;
    Failure f = leftover(beside, file.directory_, file.shown_, "");
    if (beside.fresh == core::Entry::File) f.path = file.lockShown_;
    return f;
  }
  file.locked_ = true;
  // Another conversion may have replaced the file since it was opened; what
  // the lock guards is the file as it is now.
  return Access::openBytes(file);
}

Failure loadSetFile(SetFile& file, SetFileImage& image) {
  std::size_t got = 0;
  if (const int e = platform::readAt(file.fd_, 0, image.bytes, kImageSize, got); e != 0) {
    return fail(Problem::ReadFailed, e, file.shown_);
  }
  std::memset(image.bytes + got, 0, kImageSize - got);
  file.length_ = got;
  return {};
}

Failure storeSetFile(SetFile& file, const SetFileImage& image) {
  if (const int e = platform::writeAt(file.lockFd_, 0, image.bytes, kImageSize); e != 0) {
    return fail(Problem::WriteFailed, e, file.lockShown_);
  }
  std::uint64_t length = kImageSize;
  if (Failure f = Access::copyTail(file, length); !f.ok()) return f;
  if (const int e = platform::setLength(file.lockFd_, length); e != 0) {
    return fail(Problem::LengthFailed, e, file.lockShown_);
  }
  bool groupKept = true;
  if (const int e = platform::copyOwner(file.lockFd_, file.info_, groupKept); e != 0) {
    Failure f = fail(Problem::OwnerFailed, e, file.lockShown_);
    f.id = file.info_.uid;
    return f;
  }
  if (const int e = platform::copyMode(file.lockFd_, file.info_); e != 0) {
    return fail(Problem::ModeFailed, e, file.lockShown_);
  }
  if (const int e = platform::syncFile(file.lockFd_); e != 0) {
    return fail(Problem::SyncFailed, e, file.lockShown_);
  }
  platform::FileId written;
  if (const int e = platform::identify(file.lockFd_, written); e != 0) {
    return fail(Problem::ReadFailed, e, file.lockShown_);
  }
  if (const int e = platform::closeFile(file.lockFd_); e != 0) {
    return fail(Problem::WriteFailed, e, file.lockShown_);
  }
  // What the rename would put in 123.SET's place is still this run's file,
  // whole: a program that opened it by name since (TRELVAN.EXE under
  // DOSBox, whose create truncates) has it now, and it stays theirs.
  if (Failure f = Access::readBack(file, file.lockPath_, written, image, length, false); !f.ok()) {
    file.locked_ = false;
    return f;
  }
  // Done with the old bytes; some systems will not replace a file held open.
  platform::closeFile(file.fd_);
  if (const int e = platform::replaceFile(file.lockPath_, file.path_); e != 0) {
    return fail(Problem::RenameFailed, e, file.shown_);
  }
  file.locked_ = false;
  if (Failure f = Access::readBack(file, file.path_, written, image, length, true); !f.ok()) {
    return f;
  }
  if (const int e = platform::syncDirectory(file.home_); e != 0) {
    return fail(Problem::NotDurable, e, file.shown_);
  }
  if (!groupKept) {
    Failure f = fail(Problem::GroupNotKept, EPERM, file.shown_);
    f.id = file.info_.gid;
    return f;
  }
  return {};
}

namespace {

// "write failed: …", or "write failed, disk full: …" where that is why.
std::string withDiskFull(const char* what, const Failure& f) {
  return std::string(what) + (platform::diskFull(f.error) ? ", disk full: " : ": ") +
         platform::describeError(f.error);
}

}  // namespace

std::string describe(const Failure& f) {
  const std::string reason = f.error != 0 ? platform::describeError(f.error) : std::string();
  const std::string id = std::to_string(f.id);
  switch (f.problem) {
    case Problem::None:
      return "ok";
    case Problem::Missing:
      return "no such file in " + f.where;
    case Problem::Ambiguous: {
      std::string list;
      for (const std::string& name : f.names) list += (list.empty() ? "" : ", ") + name;
      return "more than one file in " + f.where + " has this name: " + list +
             "; keep one of them and run trelvan again";
    }
    case Problem::NotRegular: {
      const char* kind = f.kind == FileKind::Directory ? "a directory"
                         : f.kind == FileKind::Fifo    ? "a FIFO"
                         : f.kind == FileKind::Device  ? "a device"
                         : f.kind == FileKind::Socket  ? "a socket"
                                                       : "not a plain file";
      return std::string("not a regular file: it is ") + kind;
    }
    case Problem::DanglingLink:
      return "symbolic link to a file that does not exist";
    case Problem::CannotList:
      return "cannot read the directory: " + reason;
    case Problem::CannotOpen:
      return "cannot open: " + reason;
    case Problem::NotReadable:
      return "cannot read it: " + reason;
    case Problem::ReadOnly: {
      core::TextBuffer<64> words;
      if (f.error == EROFS) {
        core::cannotChange(words, f.undo);
        return "on a read-only file system, " + std::string(words.data(), words.size()) +
               "; mount it for writing, or copy the folder to one that is writable";
      }
      core::readOnly(words, f.undo);
      return std::string(words.data(), words.size()) + " (" + reason + "); allow the change with " +
             platform::allowWritingHint(f.path) + " and run trelvan again";
    }
    case Problem::NotOwner:
      return "belongs to another user (uid " + id +
             "), and a converted copy would belong to you; run trelvan as that user or as root";
    case Problem::FolderNotWritable:
      return "cannot create 123SET.NEW beside it: the folder " + f.where + " is not writable (" +
             reason + "); it must be, for the file to be replaced safely";
    case Problem::Leftover: {
      core::TextBuffer<400> words;
      core::leftoverRefusal(words, f.beside, "trelvan");
      return std::string(words.data(), words.size());
    }
    case Problem::CannotLock:
      return "cannot create the new file: " + reason + "; the folder must be writable";
    case Problem::ReadFailed:
      return "read failed: " + reason;
    case Problem::WriteFailed:
      return withDiskFull("write failed", f);
    case Problem::LengthFailed:
      return withDiskFull("cannot set its length", f);
    case Problem::ModeFailed:
      return "cannot give the new file 123.SET's permissions: " + reason;
    case Problem::OwnerFailed:
      return "cannot give the new file 123.SET's owner (uid " + id + "): " + reason;
    case Problem::SyncFailed:
      return withDiskFull("fsync failed", f);
    case Problem::RenameFailed:
      return "cannot replace the file with its converted copy: " + reason;
    case Problem::NotDurable:
      return "converted, but the directory could not be synced, so the change may be lost "
             "if the system stops now: " +
             reason;
    case Problem::NoRoom: {
      core::TextBuffer<160> words;
      core::noRoom(words, static_cast<unsigned long>(f.needed),
                   static_cast<unsigned long>(f.available));
      return std::string(words.data(), words.size());
    }
    case Problem::GroupNotKept:
      return "converted, but the file could not keep its group (gid " + id +
             ", one you are not in); it now has your group";
    case Problem::ChangedMeanwhile: {
      core::TextBuffer<200> words;
      core::changedMeanwhile(words, f.placed, "trelvan", "trelvan --check");
      return std::string(words.data(), words.size());
    }
  }
  return reason;
}

}  // namespace setfile
