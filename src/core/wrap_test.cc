// SPDX-License-Identifier: MIT
#include "core/wrap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/string_sink.h"

namespace {

using text::rendered;

TEST(Wrap, AtSpacesAndIndentsWhatFollows) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* lines;
  };
  const Case cases[] = {
      {"short", 10, "short\n"},
      {"TRELVAN: 123.SET: read-only", 12, "TRELVAN:\n  123.SET:\n  read-only\n"},
      {"a bb ccc dddd", 6, "a bb\n  ccc\n  dddd\n"},
      // A word longer than a line is cut where the line ends.
      {"abcdefghij k", 4, "abcd\n  ef\n  gh\n  ij\n  k\n"},
      {"exactly ten", 11, "exactly ten\n"},
      // An indent as wide as the line leaves room for a character.
      {"ab cd", 2, "ab\n c\n d\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rendered([&](core::Sink& out) {
                core::wrapLines(out, c.text, std::strlen(c.text), c.width, 2);
              }),
              c.lines);
  }
}

}  // namespace
