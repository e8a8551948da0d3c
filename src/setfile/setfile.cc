/*
 * Converts a file by building its whole new content in a lock file and renaming that over the
 * original, so the lock file both keeps others out and carries the new bytes. A SetFile holds the
 * paths, the two descriptors and the locked flag from one call to the next. Bytes go from the
 * source into the image, and from the image and the source's tail into the lock file. Failures
 * come back as values that describe turns into text; the steps leave their cleaning up to
 * closeSetFile, which must therefore run after a failure too.
 */
#include "setfile/setfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace setfile {
namespace {

using platform::FileKind;

// Bytes of the tail copied at a time; memory stays flat whatever the size.
constexpr std::size_t kChunk = 64 * 1024;

bool sameIgnoringAsciiCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    // Folds only A to Z, so the result does not depend on the locale.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Leaves names, where and kind at their defaults; callers that need them fill them in.
Failure fail(Problem problem, int error, const std::string& path) {
  Failure f;
  f.problem = problem;
  f.error = error;
  f.path = path;
  return f;
}

bool allZero(const unsigned char* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Copies the source's bytes from kImageSize to its end into the lock file,
// leaving holes where the source has runs of zero. Returns the new length.
Failure copyTail(SetFile& file, std::uint64_t& length) {
  // Static to keep 64 KB off the stack. Calls share it, so two must not run at once.
  static unsigned char chunk[kChunk];
  std::uint64_t offset = kImageSize;
  for (;;) {
    std::size_t got = 0;
    if (const int e = platform::readAt(file.fd, offset, chunk, kChunk, got); e != 0) {
      return fail(Problem::ReadFailed, e, file.shown);
    }
    if (got == 0) break;
    // A chunk of zeros is only skipped over, and reads back as zeros once the file extends past
    // it. If the last chunk is skipped, the lock file stays short until storeSetFile calls
    // setLength.
    if (!allZero(chunk, got)) {
      if (const int e = platform::writeAt(file.lockFd, offset, chunk, got); e != 0) {
        return fail(Problem::WriteFailed, e, file.lockShown);
      }
    }
    offset += got;
    // readAt falls short only at the end of the file, so a short chunk is the last.
    if (got < kChunk) break;
  }
  // A source of 100,000 bytes gives chunks of 65,536 and 1,696 and a length of 100,000. One of 100
  // bytes gives no chunk, and the length stays 32,768.
  length = offset;
  return {};
}

// Opens the file that holds the bytes and checks that it is still a regular
// file.
Failure openBytes(SetFile& file) {
  platform::closeFile(file.fd);
  if (const int e = platform::openForReading(file.path, file.fd); e != 0) {
    return fail(Problem::CannotOpen, e, file.shown);
  }
  platform::FileInfo opened;
  // Asks the descriptor, not the path, so the answer is about the very file that will be read.
  if (const int e = platform::inspectOpen(file.fd, opened); e != 0) {
    return fail(Problem::CannotOpen, e, file.shown);
  }
  if (opened.kind != FileKind::Regular) {
    Failure f = fail(Problem::NotRegular, 0, file.shown);
    f.kind = opened.kind;
    return f;
  }
  // storeSetFile takes the owner and mode from here.
  file.info = opened;
  return {};
}

}  // namespace

Failure openSetFile(const std::string& directory, SetFile& file) {
  // Overwrites the descriptors without closing them, so an earlier use must have ended with
  // closeSetFile.
  file = SetFile{};
  const std::string dir = directory.empty() ? "." : directory;

  std::vector<std::string> entries;
  if (const int e = platform::listDirectory(dir, entries); e != 0) {
    return fail(Problem::CannotList, e, dir);
  }
  std::vector<std::string> matches;
  for (const std::string& name : entries) {
    if (sameIgnoringAsciiCase(name, kFileName)) matches.push_back(name);
  }
  // Directory order is arbitrary; sorting keeps the message for several matches the same each
  // time.
  std::sort(matches.begin(), matches.end());
  if (matches.size() != 1) {
    Failure f = fail(matches.empty() ? Problem::Missing : Problem::Ambiguous, 0,
                     platform::joinPath(directory, kFileName));
    f.names = matches;
    if (platform::resolve(dir, f.where) != 0) f.where = dir;
    return f;
  }

  file.shown = platform::joinPath(directory, matches[0]);
  bool isLink = false;
  if (const int e = platform::inspect(file.shown, file.info, isLink); e != 0) {
    // The name was listed a moment ago, so ENOENT is taken to mean that a link's target is
    // missing.
    return fail(e == ENOENT ? Problem::DanglingLink : Problem::CannotOpen, e, file.shown);
  }
  if (file.info.kind != FileKind::Regular) {
    Failure f = fail(Problem::NotRegular, 0, file.shown);
    f.kind = file.info.kind;
    return f;
  }
  // A link stays a link: the new bytes replace the file it points to.
  file.path = file.shown;
  if (isLink) {
    if (const int e = platform::resolve(file.shown, file.path); e != 0) {
      return fail(Problem::CannotOpen, e, file.shown);
    }
  }
  // For a link to /data/a.set, home is /data and the lock file is /data/a.set.lock, so the rename
  // stays within one directory.
  file.home = isLink ? platform::parentOf(file.path) : dir;
  file.lockPath = file.path + ".lock";
  file.lockShown = isLink ? file.lockPath : file.shown + ".lock";

  return openBytes(file);
}

Failure lockSetFile(SetFile& file) {
  // Comes before the lock file exists, so a held signal cannot end the program and leave the file
  // behind. The hold lasts even when this function fails.
  platform::holdTermination();
  if (const int e = platform::createExclusive(file.lockPath, file.lockFd); e != 0) {
    // locked is still false here, so closeSetFile will not delete a lock file that belongs to
    // another process.
    return fail(e == EEXIST ? Problem::LockExists : Problem::CannotLock, e, file.lockShown);
  }
  file.locked = true;
  // Another conversion may have replaced the file since it was opened; what
  // the lock guards is the file as it is now.
  return openBytes(file);
}

Failure loadSetFile(SetFile& file, SetFileImage& image) {
  std::size_t got = 0;
  if (const int e = platform::readAt(file.fd, 0, image.bytes, kImageSize, got); e != 0) {
    return fail(Problem::ReadFailed, e, file.shown);
  }
  // A 100-byte file gets 32,668 zeros after its content; a full read leaves nothing to clear.
  std::memset(image.bytes + got, 0, kImageSize - got);
  return {};
}

Failure storeSetFile(SetFile& file, const SetFileImage& image) {
  if (const int e = platform::writeAt(file.lockFd, 0, image.bytes, kImageSize); e != 0) {
    return fail(Problem::WriteFailed, e, file.lockShown);
  }
  std::uint64_t length = kImageSize;
  if (Failure f = copyTail(file, length); !f.ok()) return f;
  // Extends the lock file over zeros that copyTail skipped at the end.
  if (const int e = platform::setLength(file.lockFd, length); e != 0) {
    return fail(Problem::WriteFailed, e, file.lockShown);
  }
  // Follows the last write, because writing can clear the set-user-ID and set-group-ID bits.
  if (const int e = platform::copyOwnerAndMode(file.lockFd, file.info); e != 0) {
    return fail(Problem::WriteFailed, e, file.lockShown);
  }
  // The data must reach the disk before the rename, or a crash could leave the real name on
  // incomplete content.
  if (const int e = platform::syncFile(file.lockFd); e != 0) {
    return fail(Problem::SyncFailed, e, file.lockShown);
  }
  if (const int e = platform::closeFile(file.lockFd); e != 0) {
    return fail(Problem::WriteFailed, e, file.lockShown);
  }
  // Done with the old bytes; some systems will not replace a file held open.
  platform::closeFile(file.fd);
  if (const int e = platform::replaceFile(file.lockPath, file.path); e != 0) {
    return fail(Problem::RenameFailed, e, file.shown);
  }
  // The rename used up the lock file. With the flag still set, closeSetFile could delete one that
  // another process has created since.
  file.locked = false;
  // From here on the new content is in place, so a failure no longer means that the file is
  // unchanged.
  if (const int e = platform::syncDirectory(file.home); e != 0) {
    return fail(Problem::NotDurable, e, file.shown);
  }
  return {};
}

void closeSetFile(SetFile& file) {
  platform::closeFile(file.fd);
  platform::closeFile(file.lockFd);
  if (file.locked) {
    platform::removeFile(file.lockPath);
    file.locked = false;
  }
  // Must come last: a pending signal takes effect here and could end the program before the lock
  // file is removed.
  platform::releaseTermination();
}

std::string describe(const Failure& f) {
  // Stays empty when no system call failed, as for Missing or NotRegular.
  const std::string reason = f.error != 0 ? platform::describeError(f.error) : std::string();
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
    case Problem::LockExists:
      return "lock file exists: another trelvan may be converting this file, or one was "
             "stopped before it finished; if no trelvan is running, delete the lock file and "
             "try again";
    case Problem::CannotLock:
      return "cannot create the lock file: " + reason;
    case Problem::ReadFailed:
      return "read failed: " + reason;
    case Problem::WriteFailed:
      return (platform::diskFull(f.error) ? "write failed, disk full: " : "write failed: ") +
             reason;
    case Problem::SyncFailed:
      return (platform::diskFull(f.error) ? "fsync failed, disk full: " : "fsync failed: ") +
             reason;
    case Problem::RenameFailed:
      return "cannot replace the file with its converted copy: " + reason;
    case Problem::NotDurable:
      return "converted, but the directory could not be synced, so the change may be lost "
             "if the system stops now: " +
             reason;
  }
  // Reached only by a value outside the enum, as each Problem returns above.
  return reason;
}

}  // namespace setfile
