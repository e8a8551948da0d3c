// SPDX-License-Identifier: MIT
#include "host/dialogue.h"

#include <cerrno>
#include <cstdint>

#include "host/convert.h"
#include "host/messages.h"
#include "core/dialogue.h"
#include "core/status.h"
#include "host/platform/console.h"
#include "host/platform/errors.h"

namespace host {
namespace {

using core::formatOfKey;
using core::kChecklistText;
using core::kExitDone;
using core::kExitFailed;
using core::kMenuText;
using core::shownLength;

// Why the dialogue stopped before a format was chosen.
platform::Key lastKey;

// Every text of the dialogue ends at the start of a line.
template <std::size_t N>
bool show(const char (&text)[N]) {
  setAfterEcho(false);
  if (platform::writeOutput(std::string_view(text, shownLength(text)))) return true;
  complain("standard output", platform::describeError(errno));
  return false;
}

platform::Key readKey() {
  const platform::Key key = platform::readKeyWithEcho();
  // On a terminal the echo leaves the cursor after the key.
  setAfterEcho(key.status == platform::KeyStatus::Key && platform::outputIsTerminal());
  return key;
}

// Keys that sent several bytes have no code and are refused.
int formatOf(const platform::Key& key) {
  return key.single ? formatOfKey(key.ch) : 0;
}

void sayNoFormat() {
  complain("", lastKey.status == platform::KeyStatus::Failed
                   ? "no format was chosen: cannot read standard input: " +
                         platform::describeError(lastKey.error) + "; 123.SET was not opened"
                   : "no format was chosen: the input ended; 123.SET was not opened");
}

}  // namespace

int askScreenFormat() {
  for (;;) {
    if (!show(kMenuText)) return 0;
    lastKey = readKey();
    if (lastKey.status != platform::KeyStatus::Key) {
      sayNoFormat();
      return 0;
    }
    if (const int format = formatOf(lastKey); format != 0) return format;
  }
}

int runInstaller(const std::string& directory, bool dryRun) {
  Request request;
  request.directory = directory;
  request.dryRun = dryRun;
  // A run that cannot succeed is refused before anything is asked; 123.SET
  // is still read only once a format is chosen.
  if (const int status = refuseEarly(request); status != kExitDone) return status;
  platform::beginKeys();
  int format = 0;
  if (show(kChecklistText)) {
    lastKey = readKey();
    if (lastKey.status == platform::KeyStatus::Key) {
      format = askScreenFormat();
    } else {
      sayNoFormat();
    }
  }
  platform::endKeys();
  if (format == 0) return kExitFailed;
  // The report starts on a line of its own, below the echoed key.
  if (dryRun) {
    if (!platform::writeOutput("\r\n")) {
      complain("standard output", platform::describeError(errno));
      return kExitFailed;
    }
    setAfterEcho(false);
  }
  request.format = format;
  return changeSetFile(request);
}

}  // namespace host
