// SPDX-License-Identifier: MIT
#include "core/wrap.h"

namespace core {

// Breaks text by holding each word back until its end is known. Characters pass from the Sink's
// buffer through take to feed, which gathers a word and counts the spaces before it; placeWord
// then puts both out, or starts a new line and swaps the spaces for the indent.
Wrapper::Wrapper(Sink& out, std::size_t width, std::size_t indent)
    : Sink(buffer_, sizeof buffer_, take, this),
      out_(out),
      width_(width == 0           ? 1
             : width < kLineWidth ? width
                                  : kLineWidth),
      indent_(0) {
  setIndent(indent);
}

Wrapper::~Wrapper() {
  // Needed before ~Sink flushes, when word_ and the counters would be gone.
  end();
}

void Wrapper::setIndent(std::size_t indent) {
  flush();
  // A line keeps room for a character after its indent.
  indent_ = indent < width_ ? indent : width_ - 1;
}

void Wrapper::take(void* self, const char* data, std::size_t length) {
  auto& w = *static_cast<Wrapper*>(self);
  for (std::size_t i = 0; i < length; ++i) w.feed(data[i]);
}

void Wrapper::feed(char c) {
  if (c == '\n' || c == ' ') {
    placeWord();
    if (c == ' ') {
      ++spaces_;
      return;
    }
    out_.put('\n');
    column_ = 0;
    spaces_ = 0;
    content_ = false;
    return;
  }
  // Keeps word_ from overflowing: at width 4, "abcdefghij" is placed as "abcd", "efgh", "ij".
  if (wordLength_ == width_) placeWord();
  word_[wordLength_++] = c;
}

void Wrapper::placeWord() {
  if (wordLength_ == 0) return;
  if (content_ && column_ + spaces_ + wordLength_ > width_) {
    out_.put('\n');
    column_ = 0;
    spaces_ = indent_;
  }
  for (; spaces_ > 0; --spaces_, ++column_) out_.put(' ');
  for (std::size_t i = 0; i < wordLength_; ++i, ++column_) {
    if (column_ == width_) {
      out_.put('\n');
      for (column_ = 0; column_ < indent_; ++column_) out_.put(' ');
    }
    out_.put(word_[i]);
  }
  wordLength_ = 0;
  content_ = true;
}

void Wrapper::end() {
  flush();
  placeWord();
}

void wrapLines(Sink& out, const char* text, std::size_t length, std::size_t width,
               std::size_t indent) {
  if (length == 0) return;
  {
    // Its destructor puts out the last word before the closing "\n".
    Wrapper lines(out, width, indent);
    lines.put(text, length);
  }
  out.put('\n');
}

}  // namespace core
