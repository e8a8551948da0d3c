// SPDX-License-Identifier: MIT
// The names that every program uses for the files it works on.
#ifndef TRELVAN_CORE_NAMES_H_
#define TRELVAN_CORE_NAMES_H_

namespace core {

// LOTUS 123's file of installed drivers, as messages name it (on a system
// with case-sensitive names it is found in any letter case).
inline constexpr char kSetFileName[] = "123.SET";

}  // namespace core

#endif  // TRELVAN_CORE_NAMES_H_
