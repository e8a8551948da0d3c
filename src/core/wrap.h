// SPDX-License-Identifier: MIT
// Breaking text into lines that fit a screen, for consoles that wrap
// mid-word at their last column (DOS's 80).
#ifndef TRELVAN_CORE_WRAP_H_
#define TRELVAN_CORE_WRAP_H_

#include <cstddef>

#include "core/sink.h"

namespace core {

// The columns a line may take: DOS's screen is 80 wide, and a line of
// exactly 80 would wrap by itself.
inline constexpr std::size_t kLineWidth = 79;

// A Sink whose lines come out on `out` at most `width` (1 to kLineWidth)
// characters long, broken at spaces; the later lines of each are indented
// by `indent` spaces (at most width - 1). A word longer than a line is broken where the line
// ends. What follows the last "\n" comes out at end() or when it goes,
// without an end of line. Text that carries escape sequences does not
// belong here: they would be counted as columns.
class Wrapper : public Sink {
 public:
  Wrapper(Sink& out, std::size_t width, std::size_t indent);
  Wrapper(const Wrapper&) = delete;
  Wrapper& operator=(const Wrapper&) = delete;
  ~Wrapper();

  // The indent of the later lines of what is put from now on.
  void setIndent(std::size_t indent);
  // Puts out what is pending.
  void end();

 private:
  static void take(void* self, const char* data, std::size_t length);
  void feed(char c);
  void placeWord();

  Sink& out_;
  std::size_t width_;
  std::size_t indent_;
  std::size_t column_ = 0;  // of the line being put out
  std::size_t spaces_ = 0;  // put since the last word, not yet out
  bool content_ = false;    // a word is on the line being put out
  char word_[kLineWidth];
  std::size_t wordLength_ = 0;
  char buffer_[32];
};

// Writes text[0, length) as lines of at most `width` characters, each ended
// by "\n", broken at spaces; lines after the first start with `indent`
// spaces. A word longer than a line is broken where the line ends.
void wrapLines(Sink& out, const char* text, std::size_t length, std::size_t width,
               std::size_t indent);

}  // namespace core

#endif  // TRELVAN_CORE_WRAP_H_
