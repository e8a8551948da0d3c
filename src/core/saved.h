// SPDX-License-Identifier: MIT
// Reading back a file that a program wrote over 123.SET: what was found,
// when it is not the new file, in the words every program shares.
#ifndef TRELVAN_CORE_SAVED_H_
#define TRELVAN_CORE_SAVED_H_

#include <cstddef>

#include "core/report.h"
#include "core/sink.h"

namespace core {

// The bytes of a file that a reading back compares: its size and as much
// of its start as the image holds.
inline constexpr std::size_t kReadBackBytes = engine::kImageSize;

enum class ReadBack { Unreadable, Size, Bytes };

struct ReadBackFacts {
  ReadBack found = ReadBack::Unreadable;
  unsigned long size = 0;      // the file's, as read back (with Size)
  unsigned long expected = 0;  // the new file's
  // What the file read back holds (not with Unreadable), or null.
  const CheckFacts* holds = nullptr;
};

// Why the file read back is not the one written: "read back after it was
// written, it is 0 bytes, not the new file's 32768: another program
// changed 123.SET while trelvan wrote it, or ...", then what it holds now
// and `advice`, how this program lets the user look at it again.
void readBackRefusal(Sink& out, const ReadBackFacts& facts, const char* program,
                     const char* advice);

}  // namespace core

#endif  // TRELVAN_CORE_SAVED_H_
