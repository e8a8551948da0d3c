#include "app/installer.h"

#include <cerrno>
#include <cstdint>

#include "app/convert.h"
#include "app/messages.h"
#include "app/texts.h"
#include "platform/console.h"
#include "platform/files.h"

namespace app {
namespace {

// Why the dialogue stopped before a format was chosen.
platform::Key lastKey;

bool show(std::string_view text) {
  if (platform::writeOutput(text)) return true;
  complain("standard output", platform::describeError(errno));
  return false;
}

// The menu's key rule: the key's code less 30h, as a signed byte, must be 1
// to 6. Keys that sent several bytes have no code and are refused.
int formatOf(const platform::Key& key) {
  if (!key.single) return 0;
  const auto value = static_cast<std::int8_t>(static_cast<std::uint8_t>(key.ch - 0x30));
  return value > 0 && value <= 6 ? value : 0;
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
    lastKey = platform::readKeyWithEcho();
    if (lastKey.status != platform::KeyStatus::Key) {
      sayNoFormat();
      return 0;
    }
    if (const int format = formatOf(lastKey); format != 0) return format;
  }
}

int runInstaller(const std::string& directory, bool dryRun) {
  platform::beginKeys();
  int format = 0;
  if (show(kChecklistText)) {
    lastKey = platform::readKeyWithEcho();
    if (lastKey.status == platform::KeyStatus::Key) {
      format = askScreenFormat();
    } else {
      sayNoFormat();
    }
  }
  platform::endKeys();
  if (format == 0) return kExitFailed;
  // The report starts on a line of its own, below the echoed key.
  if (dryRun && !show("\r\n")) return kExitFailed;
  Request request;
  request.directory = directory;
  request.format = format;
  request.dryRun = dryRun;
  return changeSetFile(request);
}

}  // namespace app
