// SPDX-License-Identifier: MIT
#include "core/message.h"

#include <gtest/gtest.h>

#include <string>

#include "text/string_sink.h"

namespace {

using text::rendered;

// Composes each message whole, prefix and reason together, then compares its wrapped lines with
// the expected ones.
TEST(Message, StartAndLines) {
  struct Case {
    const char* subject;
    std::string reason;
    const char* lines;
  };
  // With the prefix, the first line ends after "123.SET" at 73 characters; " allows" would bring
  // it to 80, more than kLineWidth lets through, so the break falls there.
  const std::string words = "read-only, so it cannot be converted; ATTRIB -R 123.SET allows it";
  const Case cases[] = {
      {nullptr, "needs DOS 3.3 or later", "TRELVAN: needs DOS 3.3 or later\n"},
      {"", "needs DOS 3.3 or later", "TRELVAN: needs DOS 3.3 or later\n"},
      {"123.SET", "empty", "TRELVAN: 123.SET: empty\n"},
      // Longer than a line: broken at a space, the rest indented by two.
      {"123.SET", words + " and more",
       "TRELVAN: 123.SET: read-only, so it cannot be converted; ATTRIB -R 123.SET\n"
       "  allows it and more\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Kept as one string, because wrapping the reason alone would leave the prefix out of the
    // width.
    const std::string message = rendered([&](core::Sink& out) {
      core::messageStart(out, "TRELVAN", c.subject);
      out.put(c.reason.data(), c.reason.size());
    });
    EXPECT_EQ(
        rendered([&](core::Sink& out) { core::messageLines(out, message.data(), message.size()); }),
        c.lines);
  }
}

}  // namespace
