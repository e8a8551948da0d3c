/*
 * Puts POSIX file and signal calls behind functions that hand errno back as their result.
 * openForReading and createExclusive turn a path into a descriptor, the other calls work on that
 * descriptor, and closeFile resets it to kNoFd. Reads and writes pass their own offset, so none
 * depends on a file position left by another. holdTermination and releaseTermination change the
 * signal mask for the same four signals and belong around work that must not be cut short.
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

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
  info.size = static_cast<std::uint64_t>(st.st_size);
  // 07777 drops the file type but keeps the set-user-ID, set-group-ID and sticky bits: 0100644
  // becomes 0644.
  info.mode = st.st_mode & 07777;
  info.uid = st.st_uid;
  info.gid = st.st_gid;
  info.device = st.st_dev;
  info.inode = st.st_ino;
}

sigset_t terminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGQUIT);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

int listDirectory(const std::string& dir, std::vector<std::string>& names) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return errno;
  names.clear();
  for (;;) {
    // readdir returns null both at the end and on failure, and only a failure sets errno, so it
    // must be cleared before each call.
    errno = 0;
    const dirent* entry = readdir(d);
    if (entry == nullptr) break;
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  // Saved first, because closedir may change errno. After a failure partway, names holds the
  // entries read so far.
  const int error = errno;
  closedir(d);
  return error;
}

int inspect(const std::string& path, FileInfo& info, bool& isLink) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno;
  isLink = S_ISLNK(st.st_mode);
  // stat overwrites the link's own data, so info describes the target. A dangling link fails here,
  // with isLink already true.
  if (isLink && stat(path.c_str(), &st) != 0) return errno;
  fill(st, info);
  return 0;
}

int resolve(const std::string& path, std::string& resolved) {
  // Given a null buffer, realpath allocates the result with malloc, so it has to be freed here.
  char* r = realpath(path.c_str(), nullptr);
  if (r == nullptr) return errno;
  resolved = r;
  std::free(r);
  return 0;
}

int currentDirectory(std::string& dir) {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return errno;
  dir = buffer;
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

int createExclusive(const std::string& path, Fd& fd) {
  do {
    // O_EXCL makes the check and the creation one step, so only one of two competing processes
    // succeeds. Mode 0600 applies until copyOwnerAndMode sets the final one.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int readAt(Fd fd, std::uint64_t offset, void* buffer, std::size_t length, std::size_t& got) {
  got = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (got < length) {
    // If 100 bytes are wanted and the first call gives 60, the next asks for 40 at offset + 60.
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
    // Zero bytes written sets no errno and would loop forever; ENOSPC ends the loop with a value
    // that diskFull recognises.
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int setLength(Fd fd, std::uint64_t length) {
  int r;
  do {
    r = ftruncate(fd, static_cast<off_t>(length));
  } while (r != 0 && errno == EINTR);
  return r != 0 ? errno : 0;
}

int copyOwnerAndMode(Fd fd, const FileInfo& like) {
  // Only a privileged user may give the file away; others keep it as theirs.
  if (fchown(fd, like.uid, like.gid) != 0 && errno != EPERM) return errno;
  // Comes after fchown, since a change of owner can clear the set-user-ID and set-group-ID bits.
  if (fchmod(fd, like.mode) != 0) return errno;
  return 0;
}

int syncFile(Fd fd) {
  int r;
  do {
    r = fsync(fd);
  } while (r != 0 && errno == EINTR);
  return r != 0 ? errno : 0;
}

int closeFile(Fd& fd) {
  if (fd == kNoFd) return 0;
  const int r = close(fd);
  // Reset even on failure, so a second call does nothing instead of closing a descriptor that has
  // since reused the number.
  fd = kNoFd;
  // After close, even EINTR leaves the descriptor released on Linux.
  return r != 0 && errno != EINTR ? errno : 0;
}

int replaceFile(const std::string& from, const std::string& to) {
  // Both paths must lie on one file system, or rename fails with EXDEV.
  return rename(from.c_str(), to.c_str()) != 0 ? errno : 0;
}

int removeFile(const std::string& path) {
  return unlink(path.c_str()) != 0 ? errno : 0;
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

void holdTermination() {
  const sigset_t set = terminationSignals();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void releaseTermination() {
  const sigset_t set = terminationSignals();
  // Unblocks whatever the mask was before, so holds do not nest: one release undoes several.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

std::string describeError(int error) {
  return std::strerror(error);
}

bool diskFull(int error) {
  return error == ENOSPC || error == EDQUOT;
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string parentOf(const std::string& path) {
  // "123.SET" gives ".", "/a" gives "/" and "/a/b" gives "/a".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace platform
