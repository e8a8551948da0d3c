// SPDX-License-Identifier: MIT
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/platform/files.h"

namespace platform {
namespace {

FileKind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  return FileKind::Other;
}

void fill(const struct stat& st, FileInfo& info) {
  info.kind = kindOf(st.st_mode);
  info.mode = st.st_mode & 07777;
  info.uid = st.st_uid;
  info.gid = st.st_gid;
  info.size = static_cast<std::uint64_t>(st.st_size);
}

// Calls `call` again while it fails with EINTR; returns 0 or its errno.
template <typename Call>
int retried(Call call) {
  for (;;) {
    if (call() == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

int listDirectory(const std::string& dir, std::vector<std::string>& names) {
  // An interrupted opendir or readdir starts the listing over.
  for (;;) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
      if (errno == EINTR) continue;
      return errno;
    }
    names.clear();
    for (;;) {
      errno = 0;
      const dirent* entry = readdir(d);
      if (entry == nullptr) break;
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      names.emplace_back(entry->d_name);
    }
    const int error = errno;
    closedir(d);
    if (error != EINTR) return error;
  }
}

int inspect(const std::string& path, FileInfo& info, bool& isLink) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno;
  isLink = S_ISLNK(st.st_mode);
  if (isLink && stat(path.c_str(), &st) != 0) return errno;
  fill(st, info);
  return 0;
}

int openForReading(const std::string& path, Fd& fd) {
  do {
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int inspectOpen(Fd fd, FileInfo& info) {
  struct stat st;
  if (fstat(fd, &st) != 0) return errno;
  fill(st, info);
  return 0;
}

int identify(Fd fd, FileId& id) {
  struct stat st;
  if (fstat(fd, &st) != 0) return errno;
  id.volume = static_cast<std::uint64_t>(st.st_dev);
  id.index = static_cast<std::uint64_t>(st.st_ino);
  return 0;
}

int createExclusive(const std::string& path, Fd& fd) {
  do {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int readAt(Fd fd, std::uint64_t offset, void* buffer, std::size_t length, std::size_t& got) {
  got = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (got < length) {
    const ssize_t n = pread(fd, bytes + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

int writeAt(Fd fd, std::uint64_t offset, const void* buffer, std::size_t length) {
  const auto* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = pwrite(fd, bytes + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int setLength(Fd fd, std::uint64_t length) {
  return retried([&] { return ftruncate(fd, static_cast<off_t>(length)); });
}

int copyMode(Fd fd, const FileInfo& like) {
  return retried([&] { return fchmod(fd, like.mode); });
}

int copyOwner(Fd fd, const FileInfo& like, bool& groupKept) {
  groupKept = true;
  const int error = retried([&] { return fchown(fd, like.uid, like.gid); });
  if (error != EPERM) return error;
  // Only a privileged user may give a file away. The new file is ours, so
  // the owner is kept only when the old file was ours too; then it is just
  // the group, one we do not belong to.
  if (like.uid != geteuid()) return EPERM;
  groupKept = false;
  return 0;
}

bool canKeepOwner(const FileInfo& like) {
  return geteuid() == 0 || like.uid == geteuid();
}

std::string userName(std::uint32_t uid) {
  // The program is linked statically, where the C library's user lookup
  // needs its own shared libraries at run time: the user database is read
  // as a file. A user it does not hold stays unnamed.
  const int fd = open("/etc/passwd", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  // Built up in steps: g++ 12 warns wrongly of overlapping copies in
  // ":" + ... + ":" when it optimises.
  std::string id = ":";
  id += std::to_string(uid);
  id += ':';
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    // name:password:uid:...
    const std::size_t name = line.find(':');
    if (name == std::string::npos || name == 0) continue;
    const std::size_t password = line.find(':', name + 1);
    if (password != std::string::npos && line.compare(password, id.size(), id) == 0) {
      return line.substr(0, name);
    }
  }
  return "";
}

int checkAccess(const std::string& path, bool write) {
  const int e = retried(
      [&] { return faccessat(AT_FDCWD, path.c_str(), write ? R_OK | W_OK : R_OK, AT_EACCESS); });
  if (e != 0 || !write) return e;
  // Root passes for any file: one without a write bit is still read-only.
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return EACCES;
  }
  return 0;
}

int freeSpace(const std::string& dir, std::uint64_t& available, std::uint64_t& blockSize) {
  struct statvfs fs;
  if (const int e = retried([&] { return statvfs(dir.c_str(), &fs); }); e != 0) return e;
  // Root may also fill the blocks kept back for it.
  available = static_cast<std::uint64_t>(geteuid() == 0 ? fs.f_bfree : fs.f_bavail) * fs.f_frsize;
  blockSize = fs.f_frsize;
  return 0;
}

int checkFolderWritable(const std::string& dir) {
  return retried([&] { return faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS); });
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string allowWritingHint(const std::string& path) {
  return "chmod u+w '" + path + "'";
}

int syncFile(Fd fd) {
#ifdef F_FULLFSYNC
  // macOS: fsync leaves the data in the drive's cache; this flushes it.
  // Where the file system cannot, fsync is as far as it goes.
  if (fcntl(fd, F_FULLFSYNC) == 0) return 0;
#endif
  return retried([&] { return fsync(fd); });
}

int closeFile(Fd& fd) {
  if (fd == kNoFd) return 0;
  const int r = close(fd);
  fd = kNoFd;
  // After close, even EINTR leaves the descriptor released on Linux.
  return r != 0 && errno != EINTR ? errno : 0;
}

int replaceFile(const std::string& from, const std::string& to) {
  return retried([&] { return rename(from.c_str(), to.c_str()); });
}

int removeFile(const std::string& path) {
  return retried([&] { return unlink(path.c_str()); });
}

int syncDirectory(const std::string& dir) {
  Fd fd;
  do {
    fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  int error = syncFile(fd);
  // Some file systems cannot sync a directory; their renames are as durable
  // as they get.
  if (error == EINVAL || error == ENOTSUP) error = 0;
  const int closeError = closeFile(fd);
  return error != 0 ? error : closeError;
}

}  // namespace platform
