// SPDX-License-Identifier: MIT
// Windows only: the program's texts and names are UTF-8 throughout; the
// system's wide-character calls take and give UTF-16. These convert at
// that border, and give a path the form that any length may take.
#ifndef TRELVAN_HOST_PLATFORM_TEXT_WIN32_H_
#define TRELVAN_HOST_PLATFORM_TEXT_WIN32_H_

#include <string>
#include <string_view>

namespace platform {

// UTF-8 as UTF-16; a byte that is not UTF-8 becomes U+FFFD.
std::wstring wideOf(std::string_view utf8);
// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8Of(std::wstring_view wide);

// `path` made absolute, in the "\\?\" form that the wide-character calls
// take at any length (past MAX_PATH's 260 characters too): "\\?\C:\dir" or
// "\\?\UNC\server\share\dir". A path in that form already, or a device's
// ("\\.\"), is kept as it is. Empty when the path cannot be made absolute.
std::wstring systemPath(const std::string& path);

// `path` made absolute, in the usual form ("C:\dir"), at any length; false
// when it cannot be.
bool fullPath(const std::wstring& path, std::wstring& full);

}  // namespace platform

#endif  // TRELVAN_HOST_PLATFORM_TEXT_WIN32_H_
