// SPDX-License-Identifier: MIT
#include "host/platform/text-win32.h"

#include <windows.h>

namespace platform {

std::wstring wideOf(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), n);
  return wide;
}

std::string utf8Of(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

bool fullPath(const std::wstring& path, std::wstring& full) {
  // Asked again while the path grows, as the current folder may between
  // the two calls.
  DWORD size = MAX_PATH;
  for (;;) {
    full.assign(size, L'\0');
    const DWORD n = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (n == 0) return false;
    if (n < size) {
      full.resize(n);
      return true;
    }
    size = n;
  }
}

std::wstring systemPath(const std::string& path) {
  const std::wstring wide = wideOf(path.empty() ? "." : path);
  auto starts = [](const std::wstring& text, const wchar_t* with) {
    return text.compare(0, std::wstring(with).size(), with) == 0;
  };
  if (starts(wide, L"\\\\?\\") || starts(wide, L"\\\\.\\")) return wide;
  std::wstring full;
  if (!fullPath(wide, full)) return {};
  if (starts(full, L"\\\\?\\") || starts(full, L"\\\\.\\")) return full;
  // "\\server\share\..." is "\\?\UNC\server\share\...".
  if (starts(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace platform
