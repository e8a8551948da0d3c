// SPDX-License-Identifier: MIT
#include "core/sink.h"

#include <gtest/gtest.h>

#include <string>

#include "text/string_sink.h"

namespace {

using text::rendered;

// Checks a Sink both ways it can work: rendered gives back the whole of a long text, while a
// TextBuffer, which has no flush function, keeps the first characters that fit and reports the
// overflow. The table then pins how numbers and columns are laid out, and the last test that a
// buffer can be used again.
TEST(Sink, HandsOnLongTextAndABoundedBufferSaysItOverflowed) {
  std::string long_text(2000, 'x');
  EXPECT_EQ(rendered([&](core::Sink& out) { out.put(long_text.c_str()); }), long_text);
  core::TextBuffer<4> small;
  small.put("abcdef");
  EXPECT_TRUE(small.overflowed());
  EXPECT_EQ(std::string(small.data(), small.size()), "abcd");
}

TEST(Sink, NumbersAndPadding) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to this plain function pointer.
    void (*put)(core::Sink& out);
    const char* text;
  };
  const Case cases[] = {
      {"zero", [](core::Sink& out) { out.number(0); }, "0"},
      {"right-aligned", [](core::Sink& out) { out.number(124, 5); }, "  124"},
      {"wider than its width", [](core::Sink& out) { out.number(32768, 2); }, "32768"},
      {"the largest", [](core::Sink& out) { out.number(4294967295UL); }, "4294967295"},
      {"hexadecimal digits", [](core::Sink& out) { out.hex(0x5A, 2); }, "5A"},
      {"leading zeros", [](core::Sink& out) { out.hex(0x400, 5); }, "00400"},
      {"only the digits asked for", [](core::Sink& out) { out.hex(0x1234, 2); }, "34"},
      {"padded", [](core::Sink& out) { out.padded("row", 6); }, "row   "},
      {"longer than its width", [](core::Sink& out) { out.padded("columns", 3); }, "columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rendered(c.put), c.text);
  }
}

TEST(Sink, ClearStartsAnew) {
  core::TextBuffer<4> small;
  small.put("abcdef");
  small.clear();
  EXPECT_FALSE(small.overflowed());
  small.put("xy");
  // Had clear() left the length at 4, "xy" would be dropped and "abcd" would remain.
  EXPECT_EQ(std::string(small.data(), small.size()), "xy");
}

}  // namespace
