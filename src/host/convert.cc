// SPDX-License-Identifier: MIT
#include "host/convert.h"

#include <cerrno>
#include <cstdlib>

#include "core/report.h"
#include "host/host_setfile.h"
#include "host/messages.h"
#include "host/platform/console.h"
#include "host/platform/errors.h"
#include "text/string_sink.h"

namespace host {

using text::rendered;
namespace {

using core::kExitDone;
using core::kExitFailed;
using host::Problem;

// Says what went wrong; after a failure on the way to replacing it, that
// `shown` (123.SET as found) is as it was.
int failed(const host::Failure& f, const std::string& shown = "") {
  std::string reason = host::describe(f);
  switch (f.problem) {
    case Problem::CannotLock:
    case Problem::FolderNotWritable:
    case Problem::WriteFailed:
    case Problem::LengthFailed:
    case Problem::ModeFailed:
    case Problem::OwnerFailed:
    case Problem::SyncFailed:
    case Problem::RenameFailed:
      reason += "; " + (shown.empty() ? f.path : shown) + " is unchanged";
      break;
    default:
      break;
  }
  complain(f.path, reason);
  return kExitFailed;
}

bool useColour() {
  const char* noColour = std::getenv("NO_COLOR");
  return platform::outputIsTerminal() && (noColour == nullptr || noColour[0] == '\0');
}

// A message about the file: the core puts its reason, complain() says it.
struct FileMessage {
  const std::string& about;
  text::StringSink reason;
};

// Writes a report to standard output; false after saying why it could not.
bool writeReport(const std::string& text) {
  if (text.empty() || platform::writeLines(text)) return true;
  complainAboutOutput(errno);
  return false;
}

}  // namespace

int refuseEarly(const std::string& directory, const core::Request& request) {
  const host::Failure f = host::checkSetFile(directory, core::intentOf(request));
  return f.ok() ? kExitDone : failed(f);
}

int runOnFile(const std::string& directory, const core::Request& request) {
  // Too big for the stack. The engine's report keeps what each write
  // found, so no copy of the bytes as loaded is needed.
  static host::SetFileImage image;
  const host::Intent intent = core::intentOf(request);
  host::SetFile file;
  if (auto f = host::openSetFile(directory, file, intent); !f.ok()) return failed(f);
  if (intent != host::Intent::Read) {
    if (auto f = host::lockSetFile(file); !f.ok()) return failed(f, file.shown());
  }
  if (auto f = host::loadSetFile(file, image); !f.ok()) return failed(f);

  core::Loaded loaded;
  loaded.empty = file.length() == 0;
  // What another run left beside it, as a note.
  const host::Failure left =
      request.task == core::Task::Check ? host::leftoversBeside(file) : host::Failure{};
  const std::string note = left.ok() ? "" : host::describe(left);
  if (!left.ok()) {
    loaded.noteAbout = left.path.c_str();
    loaded.note = note.c_str();
  }
  core::Voice voice;
  voice.shown = file.shown().c_str();
  voice.undoAdvice = "run 'trelvan --undo' first";
  voice.colour = useColour();
  FileMessage message{file.shown(), {}};
  voice.context = &message;
  voice.begin = [](void* context, core::Said) -> core::Sink& {
    return static_cast<FileMessage*>(context)->reason;
  };
  voice.end = [](void* context) {
    auto& s = *static_cast<FileMessage*>(context);
    complain(s.about, s.reason.take());
  };
  core::Outcome outcome;
  const std::string report = rendered([&](core::Sink& out) {
    outcome = core::runRequest(engine::Image(image.bytes), request, loaded, voice, out);
  });
  if (!writeReport(report)) return kExitFailed;
  if (!outcome.store) return outcome.status;

  if (auto f = host::storeSetFile(file, image); !f.ok()) {
    if (!f.converted()) return failed(f, file.shown());
    complain(f.path, "warning: " + host::describe(f));
  }
  const std::string done =
      rendered([&](core::Sink& out) { core::finish(out, voice, request, outcome); });
  if (!platform::writeLines(done)) complain("standard output", platform::describeError(errno));
  return outcome.status;
}

}  // namespace host
