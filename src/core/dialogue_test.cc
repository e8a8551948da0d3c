// SPDX-License-Identifier: MIT
#include "core/dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/string_sink.h"

namespace {

using core::Input;
using core::Step;

struct Read {
  Input input;
  unsigned char code;
};

// Feeds the reads in turn while the dialogue asks; returns the prompts it
// showed, "C" for the checklist and "M" for the menu.
std::string drive(core::Dialogue& d, const std::vector<Read>& reads) {
  std::string shown;
  for (const Read& read : reads) {
    const char* prompt = core::promptOf(d);
    if (prompt == nullptr) break;
    shown += prompt == core::kChecklistText ? "C" : "M";
    core::feed(d, read.input, read.code);
  }
  return shown;
}

TEST(DialogueMachine, TheKeyRule) {
  constexpr Read kNoChar{Input::KeyWithoutCharacter, 0};
  struct Case {
    std::vector<Read> reads;
    std::string shown;
    Step step;
    int format;
  };
  const Case cases[] = {
      {{{Input::Key, '\r'}, {Input::Key, '2'}}, "CM", Step::Chosen, 2},
      // Any key passes the checklist, one without a character too.
      {{kNoChar, {Input::Key, '6'}}, "CM", Step::Chosen, 6},
      {{{Input::Key, 'x'}, {Input::Key, '1'}}, "CM", Step::Chosen, 1},
      // At the menu everything but "1" to "6" brings it back.
      {{{Input::Key, '\r'},
        {Input::Key, '0'},
        {Input::Key, '7'},
        {Input::Key, '\r'},
        {Input::Key, 0xB1},
        {Input::Key, 0x1B},
        kNoChar,
        {Input::Key, '3'}},
       "CMMMMMMM",
       Step::Chosen,
       3},
      {{{Input::End, 0}}, "C", Step::Ended, 0},
      {{{Input::Key, '\r'}, {Input::Key, '9'}, {Input::End, 0}}, "CMM", Step::Ended, 0},
      {{{Input::Key, '\r'}, {Input::Break, 0}}, "CM", Step::Stopped, 0},
  };
  for (const Case& c : cases) {
    core::Dialogue d;
    EXPECT_EQ(drive(d, c.reads), c.shown);
    EXPECT_EQ(d.step, c.step) << c.shown;
    EXPECT_EQ(d.format, c.format) << c.shown;
  }
}

TEST(DialogueMachine, NothingIsReadOnceItIsOver) {
  core::Dialogue d;
  drive(d, {{Input::Key, '\r'}, {Input::Key, '4'}});
  core::feed(d, Input::Key, '5');
  core::feed(d, Input::End);
  EXPECT_EQ(d.step, Step::Chosen);
  EXPECT_EQ(d.format, 4);
  EXPECT_EQ(core::promptOf(d), nullptr);
}

TEST(DialogueMachine, WhyNoFormat) {
  core::Dialogue ended;
  core::feed(ended, Input::End);
  core::Dialogue stopped;
  core::feed(stopped, Input::Break);
  auto why = [](const core::Dialogue& d, const char* error = nullptr) {
    return text::rendered([&](core::Sink& out) { core::whyNoFormat(out, d, error); });
  };
  EXPECT_EQ(why(ended), "no format was chosen: the input ended; 123.SET was not opened");
  EXPECT_EQ(why(ended, "Input/output error"),
            "no format was chosen: cannot read standard input: Input/output error; 123.SET "
            "was not opened");
  EXPECT_EQ(why(stopped), "stopped by Ctrl-C; 123.SET was not opened");
}

// After an echoed key its line is ended once, so that the message or report
// that follows starts a line of its own; at the start of a line, nothing.
TEST(DialogueMachine, TheEchoedKeysLineIsEndedOnce) {
  bool afterKey = true;
  auto end = [&] {
    return text::rendered([&](core::Sink& out) { core::endEchoedLine(out, afterKey); });
  };
  EXPECT_EQ(end(), "\r\n");
  EXPECT_FALSE(afterKey);
  EXPECT_EQ(end(), "");
}

}  // namespace
