// SPDX-License-Identifier: MIT
// The conversions of text-win32, checked on Windows (or under Wine, where
// tests/windows_test.cc runs this program): exit status 0 when every case
// holds, otherwise 1 and a line for each that does not.
#include "host/platform/text-win32.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int failures = 0;

void expect(const std::wstring& got, const std::wstring& want, const char* what) {
  if (got == want) return;
  ++failures;
  std::printf("%s: got \"%s\", want \"%s\"\n", what, platform::utf8Of(got).c_str(),
              platform::utf8Of(want).c_str());
}

std::wstring currentFolder() {
  std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
  folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

}  // namespace

int main() {
  using platform::systemPath;
  using platform::wideOf;
  const std::wstring here = L"\\\\?\\" + currentFolder();
  // Absolute and made absolute, with "/" and ".." taken out: the "\\?\"
  // form passes a name to the file system as it is.
  expect(systemPath("C:\\dir\\123.SET"), L"\\\\?\\C:\\dir\\123.SET", "a drive's path");
  expect(systemPath("C:/dir/./x/../123.SET"), L"\\\\?\\C:\\dir\\123.SET", "slashes and dots");
  expect(systemPath("\\\\server\\share\\dir"), L"\\\\?\\UNC\\server\\share\\dir", "a share");
  expect(systemPath("\\\\?\\C:\\a\\..\\b"), L"\\\\?\\C:\\a\\..\\b", "the long form already");
  expect(systemPath("\\\\.\\COM1"), L"\\\\.\\COM1", "a device");
  expect(systemPath(""), here, "the current folder, empty");
  expect(systemPath("."), here, "the current folder");
  expect(systemPath("123.SET"), here + L"\\123.SET", "a name in the current folder");
  expect(systemPath("日本語\\123.SET"), here + L"\\\u65E5\u672C\u8A9E\\123.SET", "Japanese");
  const std::string deep(300, 'd');
  expect(systemPath(deep + "\\123.SET"), here + L"\\" + std::wstring(300, L'd') + L"\\123.SET",
         "past 260 characters");
  // UTF-8 both ways; what is not UTF-8 shows as U+FFFD.
  for (const char* text : {"Ελληνικά", "日本語", "123.SET", ""}) {
    expect(wideOf(platform::utf8Of(wideOf(text))), wideOf(text), text);
  }
  expect(wideOf("\xFF"), L"\uFFFD", "a byte that is not UTF-8");
  expect(wideOf("\xCE\x95"), L"\u0395", "two bytes, one character");
  return failures == 0 ? 0 : 1;
}
