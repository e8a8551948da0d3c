// SPDX-License-Identifier: MIT
#include "core/options.h"

namespace core {

// Turns a set of switch bits and the texts of their values into either a refusal in words or a
// mode and a request to run. The value readers give a number within range or -1, and invalidValue
// words the refusal of such a text. refuseSwitches looks for a conflict, then for a switch without
// its partner, and names both through switchName. modeOf settles a conflicting set by precedence
// alone, so a refusal has to be ruled out before its answer and requestOf's are acted on. No state
// is kept between calls.
void switchName(Sink& out, unsigned bit, bool dos) {
  for (const Spelling& s : kSpellings) {
    if (s.bit != bit) continue;
    if (dos) {
      out.put('/');
      out.put(s.letter);
    } else if (s.option != nullptr) {
      out.put(s.option);
    }
  }
}

Conflict conflictIn(unsigned switches) {
  // The first pair found is the one reported, so the order decides the message: test, mode and
  // rows together give test and mode. The pairs left out may be combined: a dry run with format,
  // undo, mode or rows, and mode with rows.
  constexpr Conflict kPairs[] = {
      {kCheckSwitch, kFormatSwitch}, {kUndoSwitch, kFormatSwitch}, {kCheckSwitch, kUndoSwitch},
      {kCheckSwitch, kDryRunSwitch}, {kTestSwitch, kFormatSwitch}, {kTestSwitch, kDryRunSwitch},
      {kTestSwitch, kCheckSwitch},   {kTestSwitch, kUndoSwitch},   {kModeSwitch, kFormatSwitch},
      {kCheckSwitch, kModeSwitch},   {kUndoSwitch, kModeSwitch},   {kTestSwitch, kModeSwitch},
      {kRowsSwitch, kFormatSwitch},  {kCheckSwitch, kRowsSwitch},  {kUndoSwitch, kRowsSwitch},
      {kTestSwitch, kRowsSwitch},
  };
  for (const Conflict& pair : kPairs) {
    if ((switches & pair.first) != 0 && (switches & pair.second) != 0) return pair;
  }
  // No switch is the bit 0, so a zero `first` can mean that nothing was found.
  return {0, 0};
}

Conflict lonelyIn(unsigned switches) {
  if ((switches & kModeSwitch) != 0 && (switches & kRowsSwitch) == 0) {
    return {kModeSwitch, kRowsSwitch};
  }
  if ((switches & kRowsSwitch) != 0 && (switches & kModeSwitch) == 0) {
    return {kRowsSwitch, kModeSwitch};
  }
  return {0, 0};
}

bool refuseSwitches(Sink& out, unsigned switches, bool dos) {
  const Mode mode = modeOf(switches);
  // Help and the version return before the pairs are looked at, so they run even beside check and
  // undo together.
  if (mode == Mode::Help || mode == Mode::Version) return false;
  const char* after = " do not go together";
  Conflict c = conflictIn(switches);
  // A conflict outranks a missing partner: mode with check is told about check, not that it needs
  // rows.
  if (c.first == 0) {
    c = lonelyIn(switches);
    if (c.first == 0) return false;
    // The empty ending also selects " needs " as the joining word below.
    after = "";
  }
  switchName(out, c.first, dos);
  out.put(after[0] == '\0' ? " needs " : " and ");
  switchName(out, c.second, dos);
  out.put(after);
  return true;
}

namespace {

// The digits' value in `base`, or -1 when one is not a digit of it.
int valueOf(const char* text, unsigned length, int base) {
  // Three digits at most keep the value to 999 or FFFh, so it cannot overflow; a sign or a space
  // is no digit and gives -1.
  if (length == 0 || length > 3) return -1;
  int value = 0;
  for (unsigned i = 0; i < length; ++i) {
    const char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : -1;
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return -1;
    // In base 16, "7F" goes from 7 to 7 * 16 + 15 = 127.
    value = value * base + digit;
  }
  return value;
}

}  // namespace

int formatFromText(const char* text, unsigned length) {
  // Only a single character is read, so "01" is refused although its value is 1.
  const int format = length == 1 ? valueOf(text, length, 10) : -1;
  return engine::isFormat(format) ? format : -1;
}

int modeFromText(const char* text, unsigned length) {
  // "55", or "55h" as the menu and the reports write a mode.
  if (length > 1 && (text[length - 1] == 'h' || text[length - 1] == 'H')) --length;
  // The length is tested after the "h" is dropped: "5Ah" passes as 5A, while "055" is refused. A
  // lone "h" is kept and fails as a digit.
  const int mode = length <= 2 ? valueOf(text, length, 16) : -1;
  return mode >= engine::kLowestMode && mode <= engine::kHighestMode ? mode : -1;
}

int rowsFromText(const char* text, unsigned length) {
  const int rows = valueOf(text, length, 10);
  // The -1 of an unreadable text lies below the range and comes out as -1 again. A leading zero
  // passes within three digits, so "025" is 25.
  return rows >= engine::kFewestRows && rows <= engine::kMostRows ? rows : -1;
}

void invalidValue(Sink& out, Switch which, const char* text, unsigned length, const char* before,
                  const char* after) {
  // What each value is, and the ends of its range.
  struct Range {
    const char* what;
    int lowest;
    int highest;
  };
  constexpr Range kRanges[] = {{"format", 1, engine::kFormatCount},
                               {"mode", engine::kLowestMode, engine::kHighestMode},
                               {"rows", engine::kFewestRows, engine::kMostRows}};
  // Whatever is neither format nor mode is taken as rows.
  const Range& range = kRanges[which == kFormatSwitch ? 0 : which == kModeSwitch ? 1 : 2];
  out.put("invalid ");
  out.put(range.what);
  out.put(" '");
  out.put(text, length);
  out.put(which == kModeSwitch ? "': choose a hexadecimal mode from " : "': choose ");
  for (const int end : {range.lowest, range.highest}) {
    // The upper end is recognised by differing from the lowest, which holds while no range is a
    // single value.
    if (end != range.lowest) out.put(" to ");
    out.put(before);
    if (which == kModeSwitch) {
      out.hex(static_cast<unsigned long>(end), 2);
    } else {
      out.number(static_cast<unsigned long>(end));
    }
    out.put(after);
  }
}

Mode modeOf(unsigned switches) {
  if ((switches & kHelpSwitch) != 0) return Mode::Help;
  if ((switches & kVersionSwitch) != 0) return Mode::Version;
  if ((switches & kTestSwitch) != 0) return Mode::Test;
  if ((switches & kCheckSwitch) != 0) return Mode::Check;
  if ((switches & kUndoSwitch) != 0) return Mode::Undo;
  // Rows alone fall through to the dialogue; refuseSwitches turns that set down beforehand.
  if ((switches & (kFormatSwitch | kModeSwitch)) != 0) return Mode::Convert;
  return Mode::Dialogue;
}

Request requestOf(Mode mode, const Switches& switches) {
  Request request;
  // The dialogue's request is a conversion too, as are those of the remaining modes.
  request.task = mode == Mode::Check  ? Task::Check
                 : mode == Mode::Undo ? Task::Undo
                                      : Task::Convert;
  if ((switches.set & kModeSwitch) != 0) {
    // The values must have been read successfully: accepted modes and rows fit in a byte, but a -1
    // would become 255.
    request.target = {static_cast<std::uint8_t>(switches.value[kModeValue]),
                      static_cast<std::uint8_t>(switches.value[kRowsValue])};
  } else if ((switches.set & kFormatSwitch) != 0) {
    request.target = engine::targetOf(switches.value[kFormatValue]);
  }
  request.preview = (switches.set & kDryRunSwitch) != 0;
  return request;
}

}  // namespace core
