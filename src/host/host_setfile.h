// SPDX-License-Identifier: MIT
// 123.SET on disk: finding it, reading its first 32,768 bytes into an image
// and putting a changed image back without ever leaving a torn file.
//
// A conversion goes openSetFile, lockSetFile, loadSetFile, storeSetFile.
// The new content is written as 123SET.NEW, created only where no entry of
// that name is, so that it is also the lock that TRELVAN.EXE respects too;
// until storeSetFile has renamed it over 123.SET, the file is exactly as it
// was. The SetFile owns what these open: when it goes, its descriptors are
// closed, an unused 123SET.NEW is removed and held signals are let in, on
// every path.
#ifndef TRELVAN_HOST_HOST_SETFILE_H_
#define TRELVAN_HOST_HOST_SETFILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/flow.h"
#include "core/leftovers.h"
#include "core/names.h"
#include "engine/patch.h"
#include "host/platform/files.h"

namespace host {

// The first 32,768 bytes of 123.SET; zero where the file is shorter.
struct SetFileImage {
  std::uint8_t bytes[engine::kImageSize] = {};
};

enum class Problem {
  None,
  Missing,       // no entry matches 123.SET
  Ambiguous,     // several do (`names`)
  NotRegular,    // a directory, FIFO, device or socket
  DanglingLink,  // a symbolic link to nothing
  CannotList,    // the directory cannot be read
  CannotOpen,
  NotReadable,  // this user may not read it
  ReadOnly,     // this user may not change it
  NotOwner,     // it is another user's, and we may not give it away (nor, with `error`, change it)
  FolderNotWritable,
  Leftover,  // a conversion is running or was stopped (`leftovers`), or a directory is in the way
  CannotLock,
  ReadFailed,
  WriteFailed,
  LengthFailed,  // the new file's length could not be set
  ModeFailed,    // … nor its permissions
  OwnerFailed,   // … nor its owner
  SyncFailed,
  RenameFailed,
  NotDurable,    // 123.SET was replaced, but the directory could not be synced
  GroupNotKept,  // 123.SET was replaced, but its group could not be kept
  NoRoom,        // the disk lacks room for the new file (`needed`, `available`)
  // Read back, the new file (before it took 123.SET's place) or 123.SET
  // (`placed`) was not the file this run wrote, or not all of it.
  ChangedMeanwhile,
};

// An entry beside 123.SET of a run's name (123SET.NEW, 123SET.OLD, an
// older trelvan's 123.SET.lock) in any letter case, as found and read.
enum class Role { Old, Fresh, OlderLock };  // in the order the words name them
struct Found {
  Role role = Role::Fresh;
  core::Entry entry = core::Entry::File;
  std::string path;   // where it is
  std::string shown;  // as messages name it: spelled as on disk
  bool readable = false;
  std::uint64_t size = 0;
  engine::Assessment assessment{engine::Verdict::NoDrivers, {}, false, 0};  // of its first bytes
  std::string copyOf;  // the longer file that starts with all of its bytes, as shown
};

// What went wrong, with the errno of the failing call where there was one.
struct Failure {
  Problem problem = Problem::None;
  int error = 0;
  std::string path;                // the file the problem is about, as messages name it
  std::vector<std::string> names;  // the matching entries, when Ambiguous
  std::string where;               // the absolute directory searched
  platform::FileKind kind = platform::FileKind::Other;
  // The user (NotOwner, OwnerFailed) or group (GroupNotKept) it names.
  std::uint32_t id = 0;
  std::uint64_t needed = 0;  // with NoRoom, in bytes
  std::uint64_t available = 0;
  // With Leftover: what is beside 123.SET, and 123.SET as found and read
  // (shown empty without one); with Ambiguous, each entry of the name.
  std::vector<Found> leftovers;
  Found set;
  bool undo = false;    // with ReadOnly and NotOwner: the change was a turning back
  bool placed = false;  // with ChangedMeanwhile: after the rename

  bool ok() const { return problem == Problem::None; }
  // Problems after which 123.SET holds the new bytes all the same.
  bool converted() const {
    return problem == Problem::NotDurable || problem == Problem::GroupNotKept;
  }
};

class SetFile;

// What a run will do with the file, for the checks before it starts.
using Intent = core::Intent;

// 123.SET as found, and what a run holds open of it.
class SetFile {
 public:
  SetFile() = default;
  SetFile(SetFile&& other) noexcept;
  SetFile& operator=(SetFile&& other) noexcept;
  SetFile(const SetFile&) = delete;
  SetFile& operator=(const SetFile&) = delete;
  ~SetFile();

  // 123.SET as found, and the new file (the lock), as messages name them.
  const std::string& shown() const { return shown_; }
  const std::string& lockShown() const { return lockShown_; }
  // Bytes loaded: less than the image only at the end of the file.
  std::size_t length() const { return length_; }

 private:
  friend Failure findSetFile(const std::string& directory, SetFile& file);
  friend Failure openSetFile(const std::string& directory, SetFile& file, Intent intent);
  friend Failure lockSetFile(SetFile& file);
  friend Failure loadSetFile(SetFile& file, SetFileImage& image);
  friend Failure storeSetFile(SetFile& file, const SetFileImage& image);
  friend Failure leftoversBeside(const SetFile& file);
  friend struct Access;  // the helpers in setfile.cc
  friend struct Checks;

  void release();

  std::string shown_;
  std::vector<Found> beside_;  // what a run left beside 123.SET
  Found set_;                  // 123.SET itself, read where anything is beside it
  std::string path_;           // the file that holds the bytes (links followed)
  std::string home_;           // the directory that holds `path_`
  std::string lockPath_;
  std::string lockShown_;
  platform::FileInfo info_;
  std::size_t length_ = 0;
  platform::Fd fd_ = platform::kNoFd;
  platform::Fd lockFd_ = platform::kNoFd;
  bool locked_ = false;   // 123SET.NEW is ours and still exists
  bool holding_ = false;  // termination signals are held
};

// Finds the single entry of `directory` named 123.SET in any letter case: a
// regular file or a link to one, and what is beside it. Without one, a
// failure that says what the leftovers of a run hold of it, or Missing.
// Reads the leftovers, and 123.SET only to compare them with it.
Failure findSetFile(const std::string& directory, SetFile& file);

// Everything that can be told before a run without opening 123.SET: it is
// found, readable and, to change it, writable by this user, ours to give
// its owner back, in a folder that takes the new file, with nothing of
// another run beside it, and a disk with room for the new file.
Failure checkSetFile(const std::string& directory, Intent intent);

// What a running or stopped run left beside 123.SET (123SET.NEW, 123SET.OLD,
// an older trelvan's 123.SET.lock, each in every spelling found), or a
// directory in the way: a Leftover failure that names it, or none.
Failure leftoversBeside(const SetFile& file);

// findSetFile and the checks of checkSetFile, then opens it for reading.
Failure openSetFile(const std::string& directory, SetFile& file, Intent intent = Intent::Read);

// Creates 123SET.NEW beside the file that holds the bytes, exclusively. From
// here on, signals that would end the program are held back.
Failure lockSetFile(SetFile& file);

// Fills `image` with the file's first 32,768 bytes, zero after its end.
Failure loadSetFile(SetFile& file, SetFileImage& image);

// Writes `image` and the file's bytes from 32,768 on into 123SET.NEW,
// gives it the file's permissions and owner, syncs it and renames it over
// the file. The new length is the greater of the old one and 32,768.
// Before the rename, 123SET.NEW is read back: it must still be the file
// this run created, with its length and first 32,768 bytes; otherwise it is
// not renamed (nor removed: another program has it). After the rename, so
// is 123.SET. Either failing is ChangedMeanwhile; success means 123.SET
// held the new bytes when it was read back.
Failure storeSetFile(SetFile& file, const SetFileImage& image);

// The reason part of a message: "no such file in /home/user/lotus".
std::string describe(const Failure& failure);

}  // namespace host

#endif  // TRELVAN_HOST_HOST_SETFILE_H_
