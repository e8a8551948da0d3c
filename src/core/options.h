// SPDX-License-Identifier: MIT
// What the command line's switches mean, for every program: which of them
// go together and what they ask for. Each program spells them its own way
// (--check, /C) and gives its own help.
#ifndef TRELVAN_CORE_OPTIONS_H_
#define TRELVAN_CORE_OPTIONS_H_

namespace core {

// The switches, as bits of a set.
enum Switch : unsigned {
  kFormatSwitch = 1,  // convert to this format without asking
  kDryRunSwitch = 2,  // show what would change; write nothing
  kCheckSwitch = 4,   // report what the file holds
  kUndoSwitch = 8,    // turn a converted file back
  kTestSwitch = 16,   // try the formats' video modes (DOS)
};

enum class Mode { Dialogue, Convert, Check, Undo, Test };

// Two switches of a set that do not go together: `first` and `second`, in
// the order a message names them; both 0 when all go together.
struct Conflict {
  unsigned first;
  unsigned second;
};
Conflict conflictIn(unsigned switches);

// What a set of switches without a conflict asks for. A dry run goes with
// the dialogue, Convert and Undo.
Mode modeOf(unsigned switches);

}  // namespace core

#endif  // TRELVAN_CORE_OPTIONS_H_
