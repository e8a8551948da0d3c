// SPDX-License-Identifier: MIT
#include "host/convert.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/messages.h"
#include "host/render.h"
#include "core/dialogue.h"
#include "core/report.h"
#include "core/status.h"
#include "engine/patch.h"
#include "engine/survey.h"
#include "host/platform/console.h"
#include "host/platform/errors.h"
#include "host/setfile.h"

namespace host {
namespace {

using core::kExitDone;
using core::kExitFailed;
using core::kExitNothing;
using core::kSuccessText;
using core::shownLength;

using setfile::Problem;

patch::Image view(setfile::SetFileImage& i) {
  return patch::Image(i.bytes, patch::kImageSize);
}

patch::ConstImage view(const setfile::SetFileImage& i) {
  return patch::ConstImage(i.bytes, patch::kImageSize);
}

// Says what went wrong; after a failure on the way to replacing it, that
// `shown` (123.SET as found) is as it was.
int failed(const setfile::Failure& f, const std::string& shown = "") {
  std::string reason = setfile::describe(f);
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

void warnMissing(const std::string& shown, const patch::PatchReport& report) {
  if (const unsigned missing = patch::missingPlaces(report); missing != 0) {
    complain(shown, rendered([&](core::Sink& out) { core::missingWarning(out, missing); }));
  }
}

// Why a conversion would change nothing, in the words that send the user
// the right way.
// `image` is as loaded: nothing changed it.
void sayNothingToConvert(const setfile::SetFile& file, const setfile::SetFileImage& image) {
  const patch::Assessment a = patch::assess(patch::surveyImage(view(image)));
  complain(file.shown, rendered([&](core::Sink& out) {
             core::nothingToConvert(out, file.length == 0, a, "run 'trelvan --undo' first");
           }));
}

// A dry run only reads 123.SET.
setfile::Intent intentOf(const Request& request) {
  return request.dryRun ? setfile::Intent::Read : setfile::Intent::Change;
}

}  // namespace

int refuseEarly(const Request& request) {
  const setfile::Failure f = setfile::checkSetFile(request.directory, intentOf(request));
  return f.ok() ? kExitDone : failed(f);
}

int changeSetFile(const Request& request) {
  // Too big for the stack. The engine's report keeps what each write
  // found, so no copy of the bytes as loaded is needed.
  static setfile::SetFileImage image;
  setfile::SetFile file;
  if (auto f = setfile::openSetFile(request.directory, file, intentOf(request)); !f.ok()) {
    return failed(f);
  }
  if (!request.dryRun) {
    if (auto f = setfile::lockSetFile(file); !f.ok()) return failed(f, file.shown);
  }
  if (auto f = setfile::loadSetFile(file, image); !f.ok()) return failed(f);

  int format = request.format;
  patch::PatchReport report;
  if (request.change == Change::Convert) {
    report = patch::applyPatchSet(view(image), format);
  } else {
    const patch::UndoChoice choice = patch::undoImage(view(image));
    if (choice.format == 0) {
      complain(file.shown, rendered([&](core::Sink& out) { core::undoRefusal(out, choice); }));
      return kExitNothing;
    }
    format = choice.format;
    report = choice.report;
  }
  const bool changed = patch::changedAnything(view(image), report);

  if (request.dryRun) {
    const std::string out = rendered([&](core::Sink& sink) {
      core::changeReport(sink, file.shown.c_str(), request.change, format, view(image), report,
                         useColour());
    });
    if (!platform::writeOutput(out)) {
      complainAboutOutput(errno);
      return kExitFailed;
    }
    return changed ? kExitDone : kExitNothing;
  }
  if (!changed) {
    if (request.change == Change::Convert) {
      sayNothingToConvert(file, image);
    } else {
      complain(file.shown, "nothing to undo: no converted place was found");
    }
    return kExitNothing;
  }
  if (request.change == Change::Convert) warnMissing(file.shown, report);
  if (auto f = setfile::storeSetFile(file, image); !f.ok()) {
    if (!f.converted()) return failed(f, file.shown);
    complain(f.path, "warning: " + setfile::describe(f));
  }
  const std::string done =
      request.change == Change::Convert
          ? std::string(kSuccessText, shownLength(kSuccessText))
          : rendered([&](core::Sink& out) { core::turnedBack(out, file.shown.c_str(), format); });
  if (!platform::writeOutput(done)) complain("standard output", platform::describeError(errno));
  return kExitDone;
}

int reportSetFile(const std::string& directory) {
  static setfile::SetFileImage image;
  setfile::SetFile file;
  auto f = setfile::openSetFile(directory, file);
  if (f.ok()) f = setfile::loadSetFile(file, image);
  if (!f.ok()) return failed(f);

  core::CheckFacts facts;
  facts.survey = patch::surveyImage(view(image));
  facts.empty = file.length == 0;
  if (setfile::lockLeftOver(file)) {
    facts.noteAbout = file.lockShown.c_str();
    facts.note = core::kLockLeftNote;
  }
  const std::string report =
      rendered([&](core::Sink& out) { core::checkReport(out, file.shown.c_str(), facts); });
  if (!platform::writeOutput(report)) {
    complainAboutOutput(errno);
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace host
