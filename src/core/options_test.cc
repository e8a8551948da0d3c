// SPDX-License-Identifier: MIT
#include "core/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/string_sink.h"

namespace {

using namespace core;
using text::rendered;

// Checks the switch functions with tables of cases: reading values, wording refusals, choosing a
// mode, building a request and spelling names. Each test walks its table and puts the case's text
// or name in the trace, so a failure tells which row it came from. Functions that write to a Sink
// are run inside `rendered`, and the resulting text is compared whole, so a changed word or space
// fails. The tests share no state and may run in any order.
TEST(Switches, ValuesAndTheirRanges) {
  struct Case {
    // The reader is part of the case, so one loop serves all three kinds of value.
    int (*read)(const char*, unsigned);
    const char* text;
    int value;
  };
  // Each range is tried at both ends and one step outside them. The other refusals are about form:
  // too many digits, as in "055" and "0030", no digits, a sign, or a letter such as the O in "3O".
  const Case cases[] = {
      {formatFromText, "1", 1},    {formatFromText, "8", 8},    {formatFromText, "0", -1},
      {formatFromText, "9", -1},   {formatFromText, "01", -1},  {formatFromText, "", -1},
      {modeFromText, "14", 0x14},  {modeFromText, "7F", 0x7F},  {modeFromText, "7f", 0x7F},
      {modeFromText, "5Ah", 0x5A}, {modeFromText, "5aH", 0x5A}, {modeFromText, "13", -1},
      {modeFromText, "80", -1},    {modeFromText, "h", -1},     {modeFromText, "055", -1},
      {modeFromText, "5G", -1},    {rowsFromText, "25", 25},    {rowsFromText, "124", 124},
      {rowsFromText, "24", -1},    {rowsFromText, "125", -1},   {rowsFromText, "0030", -1},
      {rowsFromText, "3O", -1},    {rowsFromText, "-30", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The readers take a length and not a terminator, so the test measures the text for them.
    EXPECT_EQ(c.read(c.text, static_cast<unsigned>(std::strlen(c.text))), c.value);
  }
}

// The ends of each range, as each program spells the switch.
TEST(Switches, InvalidValuesNameTheirRange) {
  struct Case {
    Switch which;
    const char* text;
    const char* before;
    const char* words;
  };
  // The first three cases have the host's empty prefix. The last three have the DOS one, where the
  // refused text is the whole argument and the prefix returns at both ends of the range.
  const Case cases[] = {
      {kFormatSwitch, "9", "", "invalid format '9': choose 1 to 8"},
      {kModeSwitch, "13", "", "invalid mode '13': choose a hexadecimal mode from 14 to 7F"},
      {kRowsSwitch, "125", "", "invalid rows '125': choose 25 to 124"},
      {kFormatSwitch, "/F:0", "/F:", "invalid format '/F:0': choose /F:1 to /F:8"},
      {kModeSwitch, "/M:80",
       "/M:", "invalid mode '/M:80': choose a hexadecimal mode from /M:14 to /M:7F"},
      {kRowsSwitch, "/R:9", "/R:", "invalid rows '/R:9': choose /R:25 to /R:124"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rendered([&](Sink& out) {
                // The ending is empty in both spellings, so what `after` puts behind each end is
                // not exercised here.
                invalidValue(out, c.which, c.text, static_cast<unsigned>(std::strlen(c.text)),
                             c.before, "");
              }),
              c.words);
  }
}

TEST(Switches, WhatIsRefusedAndWhatEachSetAsksFor) {
  struct Case {
    unsigned set;
    const char* host;  // why it is refused, or "" when it runs; null: not the host's
    const char* dos;
    // Expected for refused sets as well, where it shows modeOf's precedence: check with undo is
    // refused, yet its mode is Check.
    Mode mode;
  };
  // Where three switches are set, the expected words also fix which pair is reported first, so
  // reordering the pairs in conflictIn can fail here.
  const Case cases[] = {
      {0, "", "", Mode::Dialogue},
      {kDryRunSwitch, "", "", Mode::Dialogue},
      {kFormatSwitch | kDryRunSwitch, "", "", Mode::Convert},
      {kModeSwitch | kRowsSwitch, "", "", Mode::Convert},
      {kUndoSwitch | kDryRunSwitch, "", "", Mode::Undo},
      {kCheckSwitch, "", "", Mode::Check},
      {kTestSwitch, "", "", Mode::Test},
      {kCheckSwitch | kUndoSwitch, "--check and --undo do not go together",
       "/C and /U do not go together", Mode::Check},
      {kUndoSwitch | kFormatSwitch, "--undo and --format do not go together",
       "/U and /F do not go together", Mode::Undo},
      {kCheckSwitch | kDryRunSwitch, "--check and --dry-run do not go together",
       "/C and /N do not go together", Mode::Check},
      {kModeSwitch | kRowsSwitch | kFormatSwitch, "--mode and --format do not go together",
       "/M and /F do not go together", Mode::Convert},
      {kTestSwitch | kRowsSwitch | kModeSwitch, nullptr, "/T and /M do not go together",
       Mode::Test},
      {kModeSwitch, "--mode needs --rows", "/M needs /R", Mode::Convert},
      {kRowsSwitch, "--rows needs --mode", "/R needs /M", Mode::Dialogue},
      // A pair that does not go together comes before a switch that lacks
      // its other.
      {kModeSwitch | kCheckSwitch, "--check and --mode do not go together",
       "/C and /M do not go together", Mode::Check},
      // Help and the version go with anything.
      {kHelpSwitch | kCheckSwitch | kUndoSwitch, "", "", Mode::Help},
      {kHelpSwitch | kModeSwitch, "", "", Mode::Help},
      {kVersionSwitch | kRowsSwitch | kFormatSwitch, "", "", Mode::Version},
      {kHelpSwitch | kVersionSwitch, "", "", Mode::Help},
  };
  for (const Case& c : cases) {
    // The DOS words label the case because the host's may be null.
    SCOPED_TRACE(c.dos);
    for (const bool dos : {false, true}) {
      // The test switch has no long option, so a host message naming it would have a gap where the
      // name belongs.
      if (!dos && c.host == nullptr) continue;
      bool refused = false;
      const std::string words =
          rendered([&](Sink& out) { refused = refuseSwitches(out, c.set, dos); });
      EXPECT_EQ(words, dos ? c.dos : c.host);
      // Ties the result to the output: a refusal must put words, and a set that may run must put
      // none.
      EXPECT_EQ(refused, !words.empty());
    }
    // Outside the inner loop, since the mode does not depend on the spelling.
    EXPECT_EQ(modeOf(c.set), c.mode);
  }
}

TEST(Switches, TheRequestTheyMake) {
  struct Case {
    const char* name;
    Mode mode;
    // The set comes first, then the values in the order format, mode, rows; places whose switch is
    // not set stay 0.
    Switches switches;
    Task task;
    engine::Target target;
    bool preview;
  };
  // Format 7 must become mode 55h with 25 rows and format 2 mode 22h with 44, while a mode by
  // number keeps its own pair, 5Ah and 30. The last three cases set neither switch and expect an
  // empty target.
  const Case cases[] = {
      {"a format", Mode::Convert, {kFormatSwitch, {7, 0, 0}}, Task::Convert, {0x55, 25}, false},
      {"a mode by number",
       Mode::Convert,
       {kModeSwitch | kRowsSwitch, {0, 0x5A, 30}},
       Task::Convert,
       {0x5A, 30},
       false},
      {"a preview",
       Mode::Convert,
       {kFormatSwitch | kDryRunSwitch, {2, 0, 0}},
       Task::Convert,
       {0x22, 44},
       true},
      {"the dialogue's", Mode::Dialogue, {kDryRunSwitch, {}}, Task::Convert, {}, true},
      {"turning back", Mode::Undo, {kUndoSwitch, {}}, Task::Undo, {}, false},
      {"a report", Mode::Check, {kCheckSwitch, {}}, Task::Check, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Request request = requestOf(c.mode, c.switches);
    EXPECT_EQ(request.task, c.task);
    EXPECT_EQ(request.target, c.target);
    // The preview follows the dry run switch alone, so it is expected in the dialogue as well as
    // in a conversion.
    EXPECT_EQ(request.preview, c.preview);
  }
}

TEST(Switches, EachProgramsSpelling) {
  // One switch in both spellings shows that the flag picks the letter or the long option.
  EXPECT_EQ(rendered([](Sink& out) { switchName(out, kDryRunSwitch, true); }), "/N");
  EXPECT_EQ(rendered([](Sink& out) { switchName(out, kDryRunSwitch, false); }), "--dry-run");
  // The host has no /T, and TRELVAN.EXE no --version.
  EXPECT_EQ(rendered([](Sink& out) { switchName(out, kTestSwitch, false); }), "");
  for (const Valued& valued : kValued) {
    SCOPED_TRACE(valued.bit);
    // Two characters are the slash and one letter. A switch absent from kSpellings would give an
    // empty text and fail here.
    EXPECT_EQ(rendered([&](Sink& out) { switchName(out, valued.bit, true); }).size(), 2u);
  }
}

}  // namespace
