// The dialogue's fixed texts, byte for byte as the console shows them.
#ifndef TRELVAN_APP_TEXTS_H_
#define TRELVAN_APP_TEXTS_H_

#include <string_view>

namespace app {

// The first and last line breaks are CR LF and the others LF CR; making them alike would change
// the bytes shown. There is no closing "$" here, so size() is the number of bytes shown.
inline constexpr std::string_view kChecklistText =
    "\r\n Please make sure that:\n\r"
    "   1. You have installed LOTUS 123 the TEXT and GRAPH both under IBM Enhanced\n\r"
    "   2. Your 123.SET is installed for 80 columns * 25 rows using LOTUS INSTALL\n\r"
    "   3. You have copied this TRELVAN.EXE program to where 123.set resides\n\r"
    "   4. You have switched to the subdirectory where 123.SET resides\n\r"
    "\n\r"
    " Press Enter Key to continue\r\n";

// The digit on each line is the format's number, so the lines cannot be reordered alone: 2 is mode
// 22h with 44 rows.
inline constexpr std::string_view kMenuText =
    " Select the monitor and screen format from the followings:\n\r"
    "   1. VGA/EGA 132 columns * 25 rows (mode 23 hex)\n\r"
    "   2. VGA/EGA 132 columns * 44 rows (mode 22 hex)\n\r"
    "   3. VGA/EGA 132 columns * 28 rows (mode 24 hex)\n\r"
    "   4. Mono 132 columns * 44 rows (mode 52 hex)\n\r"
    "   5. Mono 132 columns * 25 rows (mode 50 hex)\n\r"
    "   6. Mono 132 columns * 28 rows (mode 51 hex)\n\r";

inline constexpr std::string_view kSuccessText = " Installed Successfully\r\n";

}  // namespace app

#endif  // TRELVAN_APP_TEXTS_H_
