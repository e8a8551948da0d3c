// SPDX-License-Identifier: MIT
// The names that every program uses for the files it works on.
#ifndef TRELVAN_CORE_NAMES_H_
#define TRELVAN_CORE_NAMES_H_

namespace core {

// LOTUS 123's file of installed drivers, as messages name it (on a system
// with case-sensitive names it is found in any letter case).
inline constexpr char kSetFileName[] = "123.SET";

// A conversion writes the new 123.SET as 123SET.NEW, created only where no
// file of that name is, so that it is also the lock that every program
// respects; TRELVAN.EXE, which cannot rename over a file, moves the old one
// aside as 123SET.OLD until the new one has its name.
inline constexpr char kNewFileName[] = "123SET.NEW";
inline constexpr char kOldFileName[] = "123SET.OLD";

}  // namespace core

#endif  // TRELVAN_CORE_NAMES_H_
