// SPDX-License-Identifier: MIT
#include <windows.h>

#include <cerrno>
#include <cwchar>

#include "host/platform/files.h"
#include "host/platform/paths.h"
#include "host/platform/text-win32.h"

namespace platform {
namespace {

// The errno value that says what a Windows error says.
int errnoOf(DWORD error) {
  // Several Windows codes share one errno value, so a caller cannot tell a file held open by
  // another program from one it has no rights to: both are EACCES. Codes not listed become EIO.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EIO;
  }
}

// To be called straight after the call that failed: another system call in between may overwrite
// the thread's error code.
int lastError() {
  return errnoOf(GetLastError());
}

// Fd is an integer as wide as a pointer, so the handle survives the trip there and back.
HANDLE handleOf(Fd fd) {
  return reinterpret_cast<HANDLE>(fd);
}

// Splits the offset into the two 32-bit halves that ReadFile and WriteFile take: 0x123456789
// becomes Offset 0x23456789 and OffsetHigh 1. This gives each transfer its own position, wherever
// the file pointer stands.
OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

// Looks at the directory bit alone; whatever lacks it counts as a regular file.
FileKind kindOfAttributes(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory : FileKind::Regular;
}

}  // namespace

int listDirectory(const std::string& dir, std::vector<std::string>& names) {
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW(systemPath(joinPath(dir, "*")).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return lastError();
  names.clear();
  do {
    if (std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0) {
      names.push_back(utf8Of(found.cFileName));
    }
  } while (FindNextFileW(find, &found));
  // Read before FindClose, which may change the error code.
  const DWORD error = GetLastError();
  FindClose(find);
  // FindNextFileW reports the end of the listing as an error too, so that code is the success
  // case. After another one, names holds just the entries found so far.
  return error == ERROR_NO_MORE_FILES ? 0 : errnoOf(error);
}

int inspect(const std::string& path, FileInfo& info, bool& isLink) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(systemPath(path).c_str(), GetFileExInfoStandard, &data))
    return lastError();
  // Links on Windows are opened through like any name; the file is replaced
  // by name.
  isLink = false;
  // Clears what the caller passed in, so uid and gid are 0 here.
  info = FileInfo{};
  info.kind = kindOfAttributes(data.dwFileAttributes);
  info.mode = data.dwFileAttributes;
  // The high half is widened before the shift, since a 32-bit value cannot be shifted by 32. High
  // 1 and low 5 give 4294967301 bytes.
  info.size = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  return 0;
}

int openForReading(const std::string& path, Fd& fd) {
  // Directories open only with FILE_FLAG_BACKUP_SEMANTICS; inspectOpen can then tell what they
  // are. Sharing everything lets others write, rename or delete the file while it is being read.
  const HANDLE h =
      CreateFileW(systemPath(path).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    fd = kNoFd;
    return lastError();
  }
  fd = reinterpret_cast<Fd>(h);
  return 0;
}

int inspectOpen(Fd fd, FileInfo& info) {
  const HANDLE h = handleOf(fd);
  info = FileInfo{};
  // Asked first because consoles and pipes have no file information to fetch; for them mode and
  // size stay 0.
  const DWORD type = GetFileType(h);
  if (type == FILE_TYPE_CHAR) {
    info.kind = FileKind::Device;
    return 0;
  }
  if (type == FILE_TYPE_PIPE) {
    info.kind = FileKind::Fifo;
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION data;
  if (!GetFileInformationByHandle(h, &data)) return lastError();
  info.kind = kindOfAttributes(data.dwFileAttributes);
  info.mode = data.dwFileAttributes;
  info.size = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  return 0;
}

int createExclusive(const std::string& path, Fd& fd) {
  // CREATE_NEW makes the check and the creation one step, and an existing name comes back as
  // EEXIST. Others may only read the file while this handle is open, and without delete sharing it
  // has to be closed before replaceFile can move it.
  const HANDLE h = CreateFileW(systemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    fd = kNoFd;
    return lastError();
  }
  fd = reinterpret_cast<Fd>(h);
  return 0;
}

int readAt(Fd fd, std::uint64_t offset, void* buffer, std::size_t length, std::size_t& got) {
  got = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (got < length) {
    OVERLAPPED o = at(offset + got);
    // ReadFile counts in 32 bits, so a pass asks for 1 GiB at most. A length of 0x50000000 takes
    // two passes, of 0x40000000 and 0x10000000 bytes.
    const DWORD want = static_cast<DWORD>(length - got > 0x40000000 ? 0x40000000 : length - got);
    DWORD n = 0;
    if (!ReadFile(handleOf(fd), bytes + got, want, &n, &o)) {
      // With an explicit offset, a read that starts at or past the end fails with this code
      // instead of returning 0 bytes. It is success with a short got.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return lastError();
    }
    if (n == 0) break;
    got += n;
  }
  return 0;
}

int writeAt(Fd fd, std::uint64_t offset, const void* buffer, std::size_t length) {
  const auto* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    OVERLAPPED o = at(offset + done);
    const DWORD want = static_cast<DWORD>(length - done > 0x40000000 ? 0x40000000 : length - done);
    DWORD n = 0;
    if (!WriteFile(handleOf(fd), bytes + done, want, &n, &o)) return lastError();
    // A write that moves nothing would repeat forever, so it ends as a full disk.
    if (n == 0) return ENOSPC;
    done += n;
  }
  return 0;
}

int setLength(Fd fd, std::uint64_t length) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(length);
  // SetEndOfFile cuts or extends the file at the file pointer, so the pointer has to move first.
  // readAt and writeAt name their own offsets and are not disturbed by the move.
  if (!SetFilePointerEx(handleOf(fd), to, nullptr, FILE_BEGIN) || !SetEndOfFile(handleOf(fd))) {
    return lastError();
  }
  return 0;
}

int copyMode(Fd fd, const FileInfo& like) {
  // The attributes that say how the file is shown and backed up; read-only
  // files are refused before this.
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  FILE_BASIC_INFO basic{};  // zero times: left as they are
  // Zero attributes would mean "leave unchanged", so a file with none of the kept bits gets
  // FILE_ATTRIBUTE_NORMAL, which clears the rest. Read-only plus archive, 0x21, becomes 0x20.
  basic.FileAttributes = (like.mode & kKept) != 0 ? like.mode & kKept : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(handleOf(fd), FileBasicInfo, &basic, sizeof basic)
             ? 0
             : lastError();
}

int copyOwner(Fd, const FileInfo&, bool& groupKept) {
  // The new file takes the folder's inherited permissions, as 123.SET did.
  groupKept = true;
  return 0;
}

// copyOwner above cannot fail, so there is nothing to refuse beforehand.
bool canKeepOwner(const FileInfo&) {
  return true;
}

std::string userName(std::uint32_t) {
  return "";
}

int checkAccess(const std::string& path, bool write) {
  const DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastError();
  // Goes by the read-only attribute alone; access rights show when the file is opened.
  return write && (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? EACCES : 0;
}

int freeSpace(const std::string& dir, std::uint64_t& available, std::uint64_t& blockSize) {
  ULARGE_INTEGER free;
  // A folder on a share is named with a backslash at its end.
  std::wstring folder = systemPath(dir);
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  // The first result is the room open to this user, quotas included, not all that is free on the
  // volume.
  if (!GetDiskFreeSpaceExW(folder.c_str(), &free, nullptr, nullptr)) return lastError();
  available = free.QuadPart;
  // Clusters are no larger than this on the file systems that hold it.
  blockSize = 4096;
  return 0;
}

int checkFolderWritable(const std::string&) {
  // Only creating a file there tells; the lock file does.
  return 0;
}

bool exists(const std::string& path) {
  return GetFileAttributesW(systemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string allowWritingHint(const std::string& path) {
  return "attrib -r \"" + path + "\"";
}

int syncFile(Fd fd) {
  // FlushFileBuffers needs a handle with write access, such as createExclusive gives; one from
  // openForReading is refused.
  return FlushFileBuffers(handleOf(fd)) ? 0 : lastError();
}

int closeFile(Fd& fd) {
  if (fd == kNoFd) return 0;
  const BOOL ok = CloseHandle(handleOf(fd));
  // Reset even when closing failed, so that a second closeFile on the same variable does nothing
  // and returns 0.
  fd = kNoFd;
  return ok ? 0 : lastError();
}

int replaceFile(const std::string& from, const std::string& to) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails, as EXDEV, rather than turning
  // into a copy that could be seen half done.
  return MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : lastError();
}

int removeFile(const std::string& path) {
  return DeleteFileW(systemPath(path).c_str()) ? 0 : lastError();
}

int syncDirectory(const std::string&) {
  // MOVEFILE_WRITE_THROUGH has already put the rename on disk.
  return 0;
}

int identify(Fd fd, FileId& id) {
  BY_HANDLE_FILE_INFORMATION data;
  if (!GetFileInformationByHandle(handleOf(fd), &data)) return lastError();
  id.volume = data.dwVolumeSerialNumber;
  id.index = static_cast<std::uint64_t>(data.nFileIndexHigh) << 32 | data.nFileIndexLow;
  return 0;
}

}  // namespace platform
