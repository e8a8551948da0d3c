// The operating system's file services as the set-file code needs them.
//
// Every call returns 0 on success or an errno value on failure; nothing is
// thrown. Calls that move bytes retry interrupted system calls and continue
// short transfers, so a partial result only ever means end of file.
#ifndef TRELVAN_PLATFORM_FILES_H_
#define TRELVAN_PLATFORM_FILES_H_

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
  std::uint64_t size = 0;
  std::uint32_t mode = 0;  // permission bits
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// The names in directory `dir` (without "." and "..").
int listDirectory(const std::string& dir, std::vector<std::string>& names);

// Information on `path`, following symbolic links; `isLink` tells whether
// path itself is a symbolic link.
int inspect(const std::string& path, FileInfo& info, bool& isLink);

// The absolute path with every symbolic link resolved.
int resolve(const std::string& path, std::string& resolved);

// The absolute path of the current directory.
int currentDirectory(std::string& dir);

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
// Gives fd the permission bits, and where allowed the owner, of `like`.
int copyOwnerAndMode(Fd fd, const FileInfo& like);
int syncFile(Fd fd);
int closeFile(Fd& fd);

// Atomically puts `from` in place of `to`.
int replaceFile(const std::string& from, const std::string& to);
int removeFile(const std::string& path);
// Makes the directory's entries (a rename into it) durable.
int syncDirectory(const std::string& dir);

// Holds back the signals that would end the program (interrupt, quit,
// hang-up, terminate) until releaseTermination(); a signal that arrives in
// between takes effect on release.
void holdTermination();
void releaseTermination();

// The system's text for an error value.
std::string describeError(int error);
// True for the error values that mean the disk (or the user's quota) is full.
bool diskFull(int error);

// `name` inside directory `dir` ("." or "" for the current one).
std::string joinPath(const std::string& dir, const std::string& name);
// The directory that holds `path`.
std::string parentOf(const std::string& path);

}  // namespace platform

#endif  // TRELVAN_PLATFORM_FILES_H_
