// SPDX-License-Identifier: MIT
#include "host/host_setfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/report.h"
#include "core/store.h"
#include "engine/survey.h"
#include "host/platform/errors.h"
#include "host/platform/paths.h"
#include "host/platform/signals.h"
#include "text/string_sink.h"

namespace host {

using text::rendered;
namespace {

using engine::kImageSize;
using platform::FileKind;

// How the leftovers' words end.
constexpr char kRunAgain[] = "then run trelvan again";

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

// The core's view of what `found` found; it points into it.
core::Leftover inCoreTerms(const Found& found) {
  core::Leftover l;
  l.entry = found.entry;
  l.name = found.shown.c_str();
  l.readable = found.readable;
  constexpr std::uint64_t kMost = static_cast<unsigned long>(-1);
  l.size = static_cast<unsigned long>(found.size < kMost ? found.size : kMost);
  l.assessment = found.assessment;
  l.copyOf = found.copyOf.empty() ? nullptr : found.copyOf.c_str();
  return l;
}

std::vector<core::Leftover> inCoreTerms(const std::vector<Found>& files) {
  std::vector<core::Leftover> out;
  for (const Found& found : files) out.push_back(inCoreTerms(found));
  return out;
}

// The core's refusal beside `set` (as found and read; shown empty without
// one); `words`, when given, takes its reason. Returns the name it is
// about, or "".
std::string refusalOf(const std::vector<Found>& files, const Found& set, core::Sink& words) {
  const std::vector<core::Leftover> leftovers = inCoreTerms(files);
  const core::Leftover setFile = inCoreTerms(set);
  const core::Beside beside{set.shown.empty() ? nullptr : &setFile, leftovers.data(),
                            static_cast<int>(leftovers.size())};
  const char* about = core::leftoverRefusal(words, beside, kRunAgain);
  return about == nullptr ? std::string() : std::string(about);
}

// Leftover with the words the core gives, about the file they name.
Failure leftover(const std::vector<Found>& files, const Found& set) {
  // Only what they are about; describe() puts the words.
  core::Sink none(nullptr, 0);
  const std::string about = refusalOf(files, set, none);
  if (about.empty()) return {};
  Failure f = fail(Problem::Leftover, 0, about);
  f.leftovers = files;
  f.set = set;
  return f;
}

// Reads what `found` holds: its size, and a survey of its first bytes.
void readLeftover(Found& found) {
  static SetFileImage image;
  platform::Fd fd = platform::kNoFd;
  if (platform::openForReading(found.path, fd) != 0) return;
  platform::FileInfo info;
  std::size_t got = 0;
  if (platform::inspectOpen(fd, info) == 0 && info.kind == FileKind::Regular &&
      platform::readAt(fd, 0, image.bytes, kImageSize, got) == 0) {
    std::memset(image.bytes + got, 0, kImageSize - got);
    found.readable = true;
    found.size = info.size;
    found.assessment = engine::assess(engine::surveyImage(engine::ConstImage(image.bytes)));
  }
  platform::closeFile(fd);
}

// True when the file at `longer` starts with the `length` bytes of the one
// at `shorter`.
bool startsWith(const std::string& longer, const std::string& shorter, std::uint64_t length) {
  static unsigned char a[kChunk], b[kChunk];
  platform::Fd fa = platform::kNoFd, fb = platform::kNoFd;
  bool same =
      platform::openForReading(longer, fa) == 0 && platform::openForReading(shorter, fb) == 0;
  for (std::uint64_t at = 0; same && at < length;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, length - at));
    std::size_t gotA = 0, gotB = 0;
    same = platform::readAt(fa, at, a, want, gotA) == 0 &&
           platform::readAt(fb, at, b, want, gotB) == 0 && gotA == want && gotB == want &&
           std::memcmp(a, b, want) == 0;
    at += want;
  }
  platform::closeFile(fa);
  platform::closeFile(fb);
  return same;
}

// Reads each file of `files`, and 123.SET (`set`, as found, or null
// without one), and tells which are partial copies of 123.SET or of a
// longer one of them, and whether 123.SET is one of a longer one of them.
void readLeftovers(std::vector<Found>& files, Found* set) {
  for (Found& found : files) {
    if (found.entry == core::Entry::File) readLeftover(found);
  }
  if (set != nullptr) {
    readLeftover(*set);
    for (const Found& other : files) {
      if (set->readable && set->size != 0 && other.readable && other.size > set->size &&
          startsWith(other.path, set->path, set->size)) {
        set->copyOf = other.shown;
        break;
      }
    }
  }
  for (Found& found : files) {
    if (!found.readable || found.size == 0) continue;
    if (set != nullptr && set->size > found.size && startsWith(set->path, found.path, found.size)) {
      found.copyOf = set->shown;
      continue;
    }
    for (const Found& other : files) {
      if (other.readable && other.size > found.size &&
          startsWith(other.path, found.path, found.size)) {
        found.copyOf = other.shown;
        break;
      }
    }
  }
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
  beside_ = std::move(other.beside_);
  set_ = std::move(other.set_);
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
  for (const std::string& name : entries) {
    if (sameIgnoringAsciiCase(name, core::kSetFileName)) matches.push_back(name);
    const bool fresh = sameIgnoringAsciiCase(name, core::kNewFileName);
    if (fresh || sameIgnoringAsciiCase(name, core::kOldFileName)) {
      Found found;
      found.role = fresh ? Role::Fresh : Role::Old;
      found.path = platform::joinPath(dir, name);
      found.shown = platform::joinPath(directory, name);
      found.entry = entryAt(found.path);
      file.beside_.push_back(found);
    }
  }
  std::sort(matches.begin(), matches.end());
  // The listing's order is the file system's; the words' is always the same.
  std::sort(file.beside_.begin(), file.beside_.end(), [](const Found& a, const Found& b) {
    return a.role != b.role ? a.role < b.role : a.shown < b.shown;
  });
  if (matches.empty()) {
    readLeftovers(file.beside_, nullptr);
    if (Failure f = leftover(file.beside_, Found{}); !f.ok()) return f;
  }
  if (matches.size() != 1) {
    Failure f = fail(matches.empty() ? Problem::Missing : Problem::Ambiguous, 0,
                     platform::joinPath(directory, core::kSetFileName));
    f.names = matches;
    if (platform::resolve(dir, f.where) != 0) f.where = dir;
    // Each spelling is told from what it holds, as a leftover is.
    for (const std::string& name : matches) {
      Found found;
      found.path = platform::joinPath(dir, name);
      found.shown = platform::joinPath(directory, name);
      found.entry = entryAt(found.path);
      f.leftovers.push_back(found);
    }
    readLeftovers(f.leftovers, nullptr);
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
  if (platform::exists(file.path_ + ".lock")) {
    Found lock;
    lock.role = Role::OlderLock;
    lock.path = file.path_ + ".lock";
    lock.shown = isLink ? lock.path : file.shown_ + ".lock";
    file.beside_.push_back(lock);
  }
  file.set_.path = file.path_;
  file.set_.shown = file.shown_;
  file.set_.size = file.info_.size;
  if (!file.beside_.empty()) readLeftovers(file.beside_, &file.set_);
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
    // Another user's file is theirs to change, read-only or not; nothing
    // this user may do about it but a read-only file system.
    const int denied = platform::checkAccess(file.path_, true);
    if (denied != EROFS && !platform::canKeepOwner(file.info_)) {
      Failure f = fail(Problem::NotOwner, denied, file.shown_);
      f.id = file.info_.uid;
      f.undo = intent == Intent::Undo;
      return f;
    }
    if (denied != 0) {
      Failure f = fail(Problem::ReadOnly, denied, file.shown_);
      f.undo = intent == Intent::Undo;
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
  return leftover(file.beside_, file.set_);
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
    Found lock;
    lock.path = file.lockPath_;
    lock.shown = file.lockShown_;
    lock.entry = entryAt(file.lockPath_);
    // Gone again already: it was a lock all the same.
    if (lock.entry == core::Entry::None) lock.entry = core::Entry::File;
    std::vector<Found> beside{lock};
    Found set;
    set.path = file.path_;
    set.shown = file.shown_;
    set.size = file.info_.size;
    readLeftovers(beside, &set);
    return leftover(beside, set);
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

std::string reasonOf(const Failure& f) {
  return f.error != 0 ? platform::describeError(f.error) : std::string();
}

// What 123.SET is as found: not a file, or not there once or more than once.
std::string describeFinding(const Failure& f) {
  switch (f.problem) {
    case Problem::Missing:
      return "no such file in " + f.where;
    case Problem::Ambiguous: {
      text::StringSink words;
      const std::vector<core::Leftover> files = inCoreTerms(f.leftovers);
      core::sameName(words, files.data(), static_cast<int>(files.size()), kRunAgain);
      return words.take();
    }
    case Problem::DanglingLink:
      return "symbolic link to a file that does not exist";
    default:
      break;
  }
  const char* kind = f.kind == FileKind::Directory ? "a directory"
                     : f.kind == FileKind::Fifo    ? "a FIFO"
                     : f.kind == FileKind::Device  ? "a device"
                     : f.kind == FileKind::Socket  ? "a socket"
                                                   : "not a plain file";
  return std::string("not a regular file: it is ") + kind;
}

// Another user's 123.SET: who may change it, and that it is read-only too
// for us where it is.
std::string notOurs(const Failure& f) {
  const std::string name = platform::userName(f.id);
  const std::string who = name.empty() ? "that user" : name;
  const std::string owner = (name.empty() ? "" : name + " ") + "(uid " + std::to_string(f.id) + ")";
  std::string words = "belongs to another user, " + owner;
  if (f.error == 0) {
    words += ", and a converted copy would belong to you";
  } else {
    core::TextBuffer<64> change;
    core::cannotChange(change, f.undo);
    words += ": only " + (f.id == 0 ? std::string("root") : who + " or root") + " may change it, " +
             std::string(change.data(), change.size());
  }
  return words + "; run trelvan as " + (f.id == 0 ? std::string("root") : who + " or as root");
}

// Why this user may not read or change 123.SET.
std::string describeAccess(const Failure& f) {
  const std::string reason = reasonOf(f);
  switch (f.problem) {
    case Problem::NotReadable:
      return "cannot read it: " + reason;
    case Problem::NotOwner:
      return notOurs(f);
    case Problem::FolderNotWritable:
      return "cannot create 123SET.NEW beside it: the folder " + f.where + " is not writable (" +
             reason + "); it must be, for the file to be replaced safely";
    default:
      break;
  }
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

// What failed on the way to the new 123.SET, or after it took its place.
std::string describeStore(const Failure& f) {
  const std::string reason = reasonOf(f);
  const std::string id = std::to_string(f.id);
  switch (f.problem) {
    case Problem::CannotLock:
      return "cannot create the new file: " + reason + "; the folder must be writable";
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
    case Problem::GroupNotKept:
      return "converted, but the file could not keep its group (gid " + id +
             ", one you are not in); it now has your group";
    case Problem::ChangedMeanwhile: {
      core::TextBuffer<200> words;
      core::changedMeanwhile(words, f.placed, "trelvan", "trelvan --check");
      return std::string(words.data(), words.size());
    }
    default:
      return reason;
  }
}

}  // namespace

std::string describe(const Failure& f) {
  switch (f.problem) {
    case Problem::None:
      return "ok";
    case Problem::Missing:
    case Problem::Ambiguous:
    case Problem::NotRegular:
    case Problem::DanglingLink:
      return describeFinding(f);
    case Problem::CannotList:
      return "cannot read the directory: " + reasonOf(f);
    case Problem::CannotOpen:
      return "cannot open: " + reasonOf(f);
    case Problem::ReadFailed:
      return "read failed: " + reasonOf(f);
    case Problem::NotReadable:
    case Problem::ReadOnly:
    case Problem::NotOwner:
    case Problem::FolderNotWritable:
      return describeAccess(f);
    case Problem::Leftover: {
      text::StringSink words;
      refusalOf(f.leftovers, f.set, words);
      return words.take();
    }
    case Problem::NoRoom: {
      core::TextBuffer<160> words;
      core::noRoom(words, static_cast<unsigned long>(f.needed),
                   static_cast<unsigned long>(f.available));
      return std::string(words.data(), words.size());
    }
    default:
      return describeStore(f);
  }
}

}  // namespace host
