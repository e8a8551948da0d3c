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
  if ((switches & kHelpSwitch) != 0) return Mode::Help;
  if ((switches & kVersionSwitch) != 0) return Mode::Version;
  if ((switches & kTestSwitch) != 0) return Mode::Test;
  if ((switches & kCheckSwitch) != 0) return Mode::Check;
  if ((switches & kUndoSwitch) != 0) return Mode::Undo;
  if ((switches & kFormatSwitch) != 0) return Mode::Convert;
  return Mode::Dialogue;
}

Request requestOf(Mode mode, unsigned switches, int format) {
  Request request;
  request.task = mode == Mode::Check  ? Task::Check
                 : mode == Mode::Undo ? Task::Undo
                                      : Task::Convert;
  request.format = format;
  request.preview = (switches & kDryRunSwitch) != 0;
  return request;
}

}  // namespace core
