// SPDX-License-Identifier: MIT
// What the command line's switches mean, for every program: how each
// program spells them, which of them go together and what a set of them
// asks for. Each program parses its own command line and gives its own
// help.
#ifndef TRELVAN_CORE_OPTIONS_H_
#define TRELVAN_CORE_OPTIONS_H_

#include "core/flow.h"

namespace core {

// The switches, as bits of a set.
enum Switch : unsigned {
  kFormatSwitch = 1,  // convert to this format without asking
  kDryRunSwitch = 2,  // show what would change; write nothing
  kCheckSwitch = 4,   // report what the file holds
  kUndoSwitch = 8,    // turn a converted file back
  kTestSwitch = 16,   // try the formats' video modes (DOS)
  kHelpSwitch = 32,
  kVersionSwitch = 64,  // (the host)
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
    {kVersionSwitch, '\0', "--version"},
};

enum class Mode { Dialogue, Convert, Check, Undo, Test, Help, Version };

// Two switches of a set that do not go together: `first` and `second`, in
// the order a message names them; both 0 when all go together. Help and
// the version go with anything.
struct Conflict {
  unsigned first;
  unsigned second;
};
Conflict conflictIn(unsigned switches);

// What a set of switches asks for: help or the version before anything
// else, then (without a conflict) the rest. A dry run goes with the
// dialogue, Convert and Undo.
Mode modeOf(unsigned switches);

// The request of Convert, Undo or Check, or of the dialogue once it has a
// format.
Request requestOf(Mode mode, unsigned switches, int format);

}  // namespace core

#endif  // TRELVAN_CORE_OPTIONS_H_
