// SPDX-License-Identifier: MIT
// What the command line's switches mean, for every program: how each
// program spells them, which of them go together and what a set of them
// asks for. Each program parses its own command line and gives its own
// help.
#ifndef TRELVAN_CORE_OPTIONS_H_
#define TRELVAN_CORE_OPTIONS_H_

#include "core/flow.h"
#include "core/sink.h"

namespace core {

// The switches, as bits of a set.
enum Switch : unsigned {
  kFormatSwitch = 1,  // convert to this format without asking
  kDryRunSwitch = 2,  // show what would change; write nothing
  kCheckSwitch = 4,   // report what the file holds
  kUndoSwitch = 8,    // turn a converted file back
  kTestSwitch = 16,   // try the video modes 14h to 7Fh for 132 columns (DOS)
  kHelpSwitch = 32,
  kVersionSwitch = 64,  // (the host)
  kModeSwitch = 128,    // convert for this mode by number ...
  kRowsSwitch = 256,    // ... with this many rows
};

// How the programs spell a switch: TRELVAN.EXE's letter after "/", the
// host's long option (null where it has none).
struct Spelling {
  Switch bit;
  char letter;
  const char* option;
};
inline constexpr Spelling kSpellings[] = {
    {kFormatSwitch, 'F', "--format"},    {kDryRunSwitch, 'N', "--dry-run"},
    {kCheckSwitch, 'C', "--check"},      {kUndoSwitch, 'U', "--undo"},
    {kTestSwitch, 'T', nullptr},         {kHelpSwitch, '?', "--help"},
    {kVersionSwitch, '\0', "--version"}, {kModeSwitch, 'M', "--mode"},
    {kRowsSwitch, 'R', "--rows"},
};

// How a program spells a switch: "/F" on DOS, "--format" on the host.
void switchName(Sink& out, unsigned bit, bool dos);

enum class Mode { Dialogue, Convert, Check, Undo, Test, Help, Version };

// Two switches of a set that do not go together: `first` and `second`, in
// the order a message names them; both 0 when all go together. Help and
// the version go with anything.
struct Conflict {
  unsigned first;
  unsigned second;
};
Conflict conflictIn(unsigned switches);

// A switch of the set that needs another that is not there (first needs
// second), or both 0: a mode by number needs its rows, and the rows a mode.
Conflict lonelyIn(unsigned switches);

// Why a set of switches is refused, in this program's spelling: "--check
// and --undo do not go together", "/M needs /R". False, with nothing put,
// when the set may run; help and the version go with anything.
bool refuseSwitches(Sink& out, unsigned switches, bool dos);

// The value of a switch as the command lines take it: a format from "1" to
// "8", a mode in one or two hexadecimal digits from 14 to 7F (an "h" may
// follow them), rows in decimal from 25 to 124. Each gives -1 for anything
// else.
int formatFromText(const char* text, unsigned length);
int modeFromText(const char* text, unsigned length);
int rowsFromText(const char* text, unsigned length);

// Where Switches keeps the value of each switch that takes one.
enum Value : int { kFormatValue, kModeValue, kRowsValue };

// The switches that take a value, in the order of Value, and how each
// value is read.
struct Valued {
  Switch bit;
  int (*read)(const char* text, unsigned length);
};
inline constexpr Valued kValued[] = {
    {kFormatSwitch, formatFromText}, {kModeSwitch, modeFromText}, {kRowsSwitch, rowsFromText}};

// A command line as a program read it: its switches, and the values of
// those of kValued that it holds.
struct Switches {
  unsigned set = 0;   // Switch bits
  int value[3] = {};  // the format, the mode, the rows (Value), as kValued reads them
};

// Why such a value was refused: "invalid mode '13': choose " and then what
// is allowed, in this program's spelling: `before` and `after` around each
// end of the range ("/M:" and "" on DOS, "" and "" on the host).
void invalidValue(Sink& out, Switch which, const char* text, unsigned length, const char* before,
                  const char* after);

// What a set of switches asks for: help or the version before anything
// else, then (without a conflict) the rest. A dry run goes with the
// dialogue, Convert and Undo.
Mode modeOf(unsigned switches);

// The request of Convert, Undo or Check, or the dialogue's: its target is
// the mode by number and its rows, or the format's; the dialogue's (a
// conversion) has none until a format is chosen.
Request requestOf(Mode mode, const Switches& switches);

}  // namespace core

#endif  // TRELVAN_CORE_OPTIONS_H_
