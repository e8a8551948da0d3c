// 123.SET on disk: finding it, reading its first 32,768 bytes into an image
// and putting a changed image back without ever leaving a torn file.
//
// A conversion goes openSetFile, lockSetFile, loadSetFile, storeSetFile and
// always ends with closeSetFile. Until storeSetFile has renamed the lock
// file over 123.SET, the file is exactly as it was; closeSetFile removes a
// lock file that was not used.
#ifndef TRELVAN_SETFILE_SETFILE_H_
#define TRELVAN_SETFILE_SETFILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace setfile {

inline constexpr char kFileName[] = "123.SET";
inline constexpr std::size_t kImageSize = 32768;

// The first 32,768 bytes of 123.SET; zero where the file is shorter.
struct SetFileImage {
  std::uint8_t bytes[kImageSize] = {};
};

enum class Problem {
  None,
  Missing,       // no entry matches 123.SET
  Ambiguous,     // several do (`names`)
  NotRegular,    // a directory, FIFO, device or socket
  DanglingLink,  // a symbolic link to nothing
  CannotList,    // the directory cannot be read
  CannotOpen,
  LockExists,  // another conversion holds the lock, or one was killed
  CannotLock,
  ReadFailed,
  WriteFailed,
  SyncFailed,
  RenameFailed,
  NotDurable,  // 123.SET was replaced, but the directory could not be synced
};

// What went wrong, with the errno of the failing call where there was one.
struct Failure {
  Problem problem = Problem::None;
  int error = 0;
  std::string path;                // the file the problem is about, as messages name it
  std::vector<std::string> names;  // the matching entries, when Ambiguous
  std::string where;               // the absolute directory searched
  platform::FileKind kind = platform::FileKind::Other;

  bool ok() const { return problem == Problem::None; }
};

struct SetFile {
  std::string shown;  // 123.SET as found, for messages
  std::string path;   // the file that holds the bytes (links followed)
  std::string home;   // the directory that holds `path`
  std::string lockPath;
  std::string lockShown;
  platform::FileInfo info;
  platform::Fd fd = platform::kNoFd;
  platform::Fd lockFd = platform::kNoFd;
  bool locked = false;  // the lock file is ours and still exists
};

// Finds the single entry of `directory` named 123.SET in any letter case and
// opens it for reading. It must be a regular file or a link to one.
Failure openSetFile(const std::string& directory, SetFile& file);

// Creates `<name>.lock` beside the file that holds the bytes. From here until
// closeSetFile, signals that would end the program are held back.
Failure lockSetFile(SetFile& file);

// Fills `image` with the file's first 32,768 bytes, zero after its end.
Failure loadSetFile(SetFile& file, SetFileImage& image);

// Writes `image` and the file's bytes from 32,768 on into the lock file,
// gives it the file's permissions, syncs it and renames it over the file.
// The new length is the greater of the old one and 32,768.
Failure storeSetFile(SetFile& file, const SetFileImage& image);

// Closes the file, removes an unused lock file and lets held signals in.
void closeSetFile(SetFile& file);

// The reason part of a message: "no such file in /home/user/lotus".
std::string describe(const Failure& failure);

}  // namespace setfile

#endif  // TRELVAN_SETFILE_SETFILE_H_
