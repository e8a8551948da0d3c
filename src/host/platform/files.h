// SPDX-License-Identifier: MIT
// The operating system's file services as the set-file code needs them.
//
// Every call that returns an int returns 0 on success or an errno value on
// failure; nothing is thrown. Every call retries what an interrupted system call left undone
// (but close, which is never made twice), and calls that move bytes continue
// short transfers, so a partial result only ever means end of file.
#ifndef TRELVAN_HOST_PLATFORM_FILES_H_
#define TRELVAN_HOST_PLATFORM_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

#ifdef _WIN32
using Fd = std::intptr_t;  // a HANDLE
#else
using Fd = int;
#endif
inline constexpr Fd kNoFd = -1;

enum class FileKind { Regular, Directory, Fifo, Device, Socket, Other };

struct FileInfo {
  FileKind kind = FileKind::Other;
  // POSIX: the permission bits; Windows: the file's attributes.
  std::uint32_t mode = 0;
  std::uint32_t uid = 0;  // POSIX only
  std::uint32_t gid = 0;
  std::uint64_t size = 0;  // in bytes
};

// The names in directory `dir` (without "." and "..").
int listDirectory(const std::string& dir, std::vector<std::string>& names);

// Information on `path`, following symbolic links; `isLink` tells whether
// path itself is a symbolic link.
int inspect(const std::string& path, FileInfo& info, bool& isLink);

// What tells one file from every other while it exists: the device and
// inode on POSIX, the volume's serial number and the file index on Windows.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};
int identify(Fd fd, FileId& id);

// Opens an existing file for reading without blocking on FIFOs or devices.
int openForReading(const std::string& path, Fd& fd);
int inspectOpen(Fd fd, FileInfo& info);

// Creates `path` for writing; fails with EEXIST when it exists in any form.
int createExclusive(const std::string& path, Fd& fd);

// Reads up to `length` bytes at `offset`; `got` is short only at end of file.
int readAt(Fd fd, std::uint64_t offset, void* buffer, std::size_t length, std::size_t& got);
// Writes all `length` bytes at `offset`.
int writeAt(Fd fd, std::uint64_t offset, const void* buffer, std::size_t length);
int setLength(Fd fd, std::uint64_t length);
// Gives fd the permission bits (on Windows: the attributes) of `like`.
int copyMode(Fd fd, const FileInfo& like);
// Gives fd the owner and group of `like`. Fails (EPERM) when the owner
// cannot be given; `groupKept` is false when only the group could not be.
int copyOwner(Fd fd, const FileInfo& like, bool& groupKept);
// False when copyOwner would fail: the file is another user's and we are
// not privileged.
bool canKeepOwner(const FileInfo& like);

// The name of the user with this id, or "" where there is none (POSIX
// only: on Windows always "").
std::string userName(std::uint32_t uid);

// 0 when this user may read (and, with `write`, change) the file at path;
// otherwise the errno that says why not (EACCES, EROFS …). A file that no
// one may write (no write permission bit, the read-only attribute) may not
// be changed, not even by root.
int checkAccess(const std::string& path, bool write);
// The room that this user may fill on the file system of `dir`, in bytes,
// and the size of the blocks that files take there.
int freeSpace(const std::string& dir, std::uint64_t& available, std::uint64_t& blockSize);
// 0 when this user may create files in `dir`.
int checkFolderWritable(const std::string& dir);
// True when `path` names anything at all, a dangling link included.
bool exists(const std::string& path);
// The command that lets this user change the file at path.
std::string allowWritingHint(const std::string& path);
int syncFile(Fd fd);
int closeFile(Fd& fd);

// Atomically puts `from` in place of `to`.
int replaceFile(const std::string& from, const std::string& to);
int removeFile(const std::string& path);
// Makes the directory's entries (a rename into it) durable.
int syncDirectory(const std::string& dir);

}  // namespace platform

#endif  // TRELVAN_HOST_PLATFORM_FILES_H_
