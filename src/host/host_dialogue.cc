// SPDX-License-Identifier: MIT
#include "host/host_dialogue.h"

#include <cerrno>

#include "core/dialogue.h"
#include "core/status.h"
#include "host/convert.h"
#include "host/messages.h"
#include "host/platform/console.h"
#include "host/platform/errors.h"
#include "text/string_sink.h"

namespace host {

using text::rendered;
namespace {

using core::kExitDone;
using core::kExitFailed;

// Every text of the dialogue ends at the start of a line.
bool show(const char* text) {
  setAfterEcho(false);
  if (platform::writeOutput(std::string_view(text, core::shownLengthOf(text)))) return true;
  complain("standard output", platform::describeError(errno));
  return false;
}

// Asks until the dialogue is over: true with a format chosen, false after
// saying why there is none.
bool ask(core::Dialogue& dialogue) {
  std::string readError;
  while (const char* text = core::promptOf(dialogue)) {
    if (!show(text)) return false;
    const platform::Key key = platform::readKeyWithEcho();
    // The echo leaves standard output after the key.
    setAfterEcho(key.status == platform::KeyStatus::Key);
    if (key.status == platform::KeyStatus::Key) {
      // A key that sent several bytes has no character code.
      core::feed(dialogue, key.single ? core::Input::Key : core::Input::KeyWithoutCharacter,
                 key.ch);
      continue;
    }
    if (key.status == platform::KeyStatus::Failed) readError = platform::describeError(key.error);
    core::feed(dialogue, core::Input::End);
  }
  if (dialogue.step == core::Step::Chosen) return true;
  complain("", rendered([&](core::Sink& out) {
             core::whyNoFormat(out, dialogue, readError.empty() ? nullptr : readError.c_str());
           }));
  return false;
}

}  // namespace

int runDialogue(const std::string& directory, core::Request request) {
  // A run that cannot succeed is refused before anything is asked; 123.SET
  // is still read only once a format is chosen.
  if (const int status = refuseEarly(directory, request); status != kExitDone) return status;
  platform::beginKeys();
  core::Dialogue dialogue;
  const bool chosen = ask(dialogue);
  platform::endKeys();
  if (!chosen) return kExitFailed;
  // The report starts on a line of its own, below the echoed key.
  if (request.preview && !endEchoedLine()) {
    complain("standard output", platform::describeError(errno));
    return kExitFailed;
  }
  request.target = engine::targetOf(dialogue.format);
  return runOnFile(directory, request);
}

}  // namespace host
