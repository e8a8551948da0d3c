// SPDX-License-Identifier: MIT
#include "core/options.h"

namespace core {

Conflict conflictIn(unsigned switches) {
  constexpr Conflict kPairs[] = {
      {kCheckSwitch, kFormatSwitch}, {kUndoSwitch, kFormatSwitch}, {kCheckSwitch, kUndoSwitch},
      {kCheckSwitch, kDryRunSwitch}, {kTestSwitch, kFormatSwitch}, {kTestSwitch, kDryRunSwitch},
      {kTestSwitch, kCheckSwitch},   {kTestSwitch, kUndoSwitch},
  };
  for (const Conflict& pair : kPairs) {
    if ((switches & pair.first) != 0 && (switches & pair.second) != 0) return pair;
  }
  return {0, 0};
}

Mode modeOf(unsigned switches) {
  if ((switches & kTestSwitch) != 0) return Mode::Test;
  if ((switches & kCheckSwitch) != 0) return Mode::Check;
  if ((switches & kUndoSwitch) != 0) return Mode::Undo;
  if ((switches & kFormatSwitch) != 0) return Mode::Convert;
  return Mode::Dialogue;
}

}  // namespace core
