// SPDX-License-Identifier: MIT
#include "host/platform/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how keyLength cuts terminal input into keys and which keys echoableOnTerminal lets
// through. The strings carry their own length into both functions, so a NUL byte counts as a key
// like any other. One test goes through a table of whole, unfinished and followed keys, the next
// cuts sequences at every point, and the last tries the echo rule on both sides.
std::size_t lengthOf(const std::string& bytes, bool more) {
  return platform::keyLength(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                             more);
}

TEST(KeyLength, SplitsWhatTerminalsSend) {
  struct Case {
    const char* name;
    std::string bytes;
    bool more;
    std::size_t length;
  };
  // Unfinished keys come in pairs: with more to come the answer is 0, otherwise the bytes there
  // are. Literals such as "\x1b" "1" are split because a hex escape would take the digit in as
  // well.
  const Case cases[] = {
      {"digit", "1", true, 1},
      {"digit before more keys", "12", true, 1},
      {"enter", "\r", true, 1},
      {"escape, more may come", "\x1b", true, 0},
      {"lone escape", "\x1b", false, 1},
      {"F5", "\x1b[15~", true, 5},
      {"F5 then a digit", "\x1b[15~2", true, 5},
      {"F5 cut short", "\x1b[15", true, 0},
      {"F5 cut short, nothing more", "\x1b[15", false, 4},
      {"cursor up", "\x1b[A", true, 3},
      {"ctrl+cursor", "\x1b[1;5C", true, 6},
      {"F1 as SS3", "\x1bOP", true, 3},
      {"shift+F1 as SS3", "\x1bO2P", true, 4},
      {"F1 on the Linux console", "\x1b[[A", true, 4},
      {"alt+1",
       "\x1b"
       "1",
       true, 2},
      {"alt+escape", "\x1b\x1b", false, 2},
      {"alt+cursor up", "\x1b\x1b[A", true, 4},
      {"utf-8 e acute", "\xc3\xa9", true, 2},
      {"utf-8 euro", "\xe2\x82\xac", true, 3},
      {"utf-8 cut short", "\xe2\x82", true, 0},
      {"utf-8 cut short, nothing more", "\xe2\x82", false, 2},
      {"utf-8 lead then ascii",
       "\xc3"
       "1",
       true, 1},
      {"stray continuation byte", "\xa9", true, 1},
      {"alt+e acute", "\x1b\xc3\xa9", true, 3},
      {"nul", std::string(1, '\0'), true, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lengthOf(c.bytes, c.more), c.length) << c.name;
  }
}

TEST(KeyLength, NoDigitIsReadFromInsideASequence) {
  // Whatever way the bytes of these keys are cut, the first key always
  // takes all of them.
  for (const std::string key : {"\x1b[15~", "\x1b[11~",
                                "\x1b"
                                "1",
                                "\x1b[1;2P", "\x1bO1P"}) {
    for (std::size_t n = 1; n <= key.size(); ++n) {
      // Only the whole key is tried with nothing more to come. ESC O 1 P gives 0, 0, 0 and then 4.
      const std::size_t got = lengthOf(key.substr(0, n), n < key.size());
      // A length in between would leave the rest, digits included, to be read as keys of their
      // own.
      EXPECT_TRUE(got == 0 || got == n) << "prefix of " << n;
    }
    EXPECT_EQ(lengthOf(key, false), key.size());
  }
}

TEST(EchoableOnTerminal, PrintableOnly) {
  auto echoable = [](const std::string& key) {
    return platform::echoableOnTerminal(reinterpret_cast<const unsigned char*>(key.data()),
                                        key.size());
  };
  EXPECT_TRUE(echoable("7"));
  EXPECT_TRUE(echoable("\r"));
  EXPECT_TRUE(echoable("\xc3\xa9"));
  EXPECT_FALSE(echoable("\n"));
  EXPECT_FALSE(echoable("\x1b"));
  EXPECT_FALSE(echoable("\x7f"));
  EXPECT_FALSE(echoable("\x1b[15~"));
  EXPECT_FALSE(
      echoable("\x1b"
               "1"));
  EXPECT_FALSE(echoable("\xc2\x9b"));  // CSI as a UTF-8 C1 control
  // A lone continuation byte is neither ASCII nor a whole character.
  EXPECT_FALSE(echoable("\xb1"));
}

}  // namespace
