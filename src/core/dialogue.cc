// SPDX-License-Identifier: MIT
#include "core/dialogue.h"

#include "core/names.h"

namespace core {

const char* promptOf(const Dialogue& dialogue) {
  switch (dialogue.step) {
    case Step::Checklist:
      return kChecklistText;
    case Step::Menu:
      return kMenuText;
    default:
      return nullptr;
  }
}

// Once the dialogue is over nothing changes it, so a late key cannot replace the chosen format.
// End and Break are tested before the step, and so end the dialogue at either prompt.
void feed(Dialogue& dialogue, Input input, unsigned char code) {
  if (promptOf(dialogue) == nullptr) return;
  if (input == Input::End || input == Input::Break) {
    dialogue.step = input == Input::End ? Step::Ended : Step::Stopped;
    return;
  }
  if (dialogue.step == Step::Checklist) {
    dialogue.step = Step::Menu;
    return;
  }
  // A key without a character counts as 0 and is refused; the step then stays Menu and promptOf
  // gives the menu again. "2" is 32h, less 30h gives format 2.
  const int format = input == Input::Key ? formatOfKey(code) : 0;
  if (format == 0) return;
  dialogue.format = format;
  dialogue.step = Step::Chosen;
}

// A read error is told only when the dialogue was not stopped by Ctrl-C.
void whyNoFormat(Sink& out, const Dialogue& dialogue, const char* readError) {
  if (dialogue.step == Step::Stopped) {
    out.put("stopped by Ctrl-C");
  } else {
    out.put("no format was chosen: ");
    if (readError != nullptr) {
      out.put("cannot read standard input: ");
      out.put(readError);
    } else {
      out.put("the input ended");
    }
  }
  out.put("; ");
  out.put(kSetFileName);
  out.put(" was not opened");
}

void endEchoedLine(Sink& out, bool& afterKey) {
  if (afterKey) out.put("\r\n");
  afterKey = false;
}

}  // namespace core
