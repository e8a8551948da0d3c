/*
 * Runs a conversion, an undo or a check of 123.SET from opening the file to the exit status. A
 * change loads the file into a fixed-size image, patches that image in memory and stores it only
 * if some byte changed; a dry run takes the same path but prints a report instead of storing. An
 * undo first has to work out which format to reverse, by trying the candidates on copies. setfile
 * does the file work and patch the byte work, while this code orders the steps and turns each
 * failure into a message and a status.
 */
#include "app/convert.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/dialogue.h"
#include "app/messages.h"
#include "app/report.h"
#include "app/status.h"
#include "patch/patch.h"
#include "patch/survey.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "setfile/setfile.h"

namespace app {
namespace {

using setfile::Problem;

// The view refers to the image's own bytes, so patching through it changes the SetFileImage in
// place.
patch::Image view(setfile::SetFileImage& i) {
  return patch::Image(i.bytes, patch::kImageSize);
}

patch::ConstImage view(const setfile::SetFileImage& i) {
  return patch::ConstImage(i.bytes, patch::kImageSize);
}

// Says what went wrong; after a failure on the way to replacing it, that
// `shown` (123.SET as found) is as it was.
int failed(const setfile::Failure& f, const std::string& shown = "") {
  // The promise that the file is unchanged is added only for the problems listed. `shown` is
  // passed where f.path may name some other file than 123.SET; without it the promise names
  // f.path.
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

// An empty NO_COLOR counts as not set, and output that is not a terminal gets no colour whatever
// the variable says.
bool useColour() {
  const char* noColour = std::getenv("NO_COLOR");
  return platform::outputIsTerminal() && (noColour == nullptr || noColour[0] == '\0');
}

void warnMissing(const std::string& shown, const patch::PatchReport& report) {
  if (const unsigned missing = patch::missingPlaces(report); missing != 0) {
    complain(shown,
             "warning: these places of the 80-column drivers were not found and were "
             "left as they were: " +
                 placeList(missing));
  }
}

// The format to turn the image back from, or 0 after saying why there is
// none: every format that fits the converted places must turn it back the
// same way.
int formatToUndo(const std::string& shown, const setfile::SetFileImage& image) {
  const patch::Survey survey = patch::surveyImage(view(image));
  const unsigned fits = patch::formatsConsistent(survey);
  if (fits == 0) {
    const unsigned evidenced = patch::formatsEvidenced(survey);
    // Clearing the lowest set bit leaves something only if two or more formats are present: for
    // formats 2 and 3, 000110b & 000101b is 000100b. A single format or none gives zero and leads
    // to the other message.
    if ((evidenced & (evidenced - 1)) != 0) {
      complain(shown, "cannot tell which format to undo: places converted for formats " +
                          formatList(evidenced) + " were found");
    } else {
      complain(shown,
               "nothing to undo: no place holds the bytes that a conversion by trelvan "
               "writes, so it was not converted by trelvan or was turned back already");
    }
    return 0;
  }
  int first = 0;
  std::vector<std::uint8_t> firstResult;
  for (int format = 1; format <= patch::kFormatCount; ++format) {
    if ((fits & (1u << (format - 1))) == 0) continue;
    // Each candidate is undone on its own copy, so the caller's image is still as loaded when the
    // chosen format is applied to it.
    std::vector<std::uint8_t> result(image.bytes, image.bytes + patch::kImageSize);
    patch::undoPatchSet(patch::Image(result.data(), patch::kImageSize), format);
    if (first == 0) {
      first = format;
      firstResult = std::move(result);
    } else if (result != firstResult) {
      complain(shown, "cannot tell which format to undo: formats " + formatList(fits) +
                          " fit its converted places and would turn it back differently");
      return 0;
    }
  }
  // The lowest format that fits stands for them all, since the others gave the same bytes.
  return first;
}

// Why a conversion would change nothing, in the words that send the user
// the right way.
void sayNothingToConvert(const setfile::SetFile& file, const setfile::SetFileImage& loaded) {
  // An empty file is told apart first, because advice about other drivers would mislead here.
  if (file.length == 0) {
    complain(file.shown,
             "empty: it holds no drivers to convert; install LOTUS 123 with the IBM Enhanced "
             "drivers for 80 columns by 25 rows with LOTUS INSTALL");
    return;
  }
  // The survey reads the bytes as they were loaded. In the result, format 0 means that several
  // formats fit, and then the mask `formats` lists them.
  const patch::Assessment a = patch::assess(patch::surveyImage(view(loaded)));
  if (a.verdict == patch::Verdict::Converted) {
    complain(file.shown, (a.format != 0 ? "converted to format " + std::to_string(a.format)
                                        : "converted to one of formats " + formatList(a.formats)) +
                             " already; run 'trelvan --undo' first");
    return;
  }
  complain(file.shown,
           "nothing to convert: the file does not hold the 80-column drivers that this format "
           "converts (other drivers are installed); install the IBM Enhanced drivers for 80 "
           "columns by 25 rows again with LOTUS INSTALL");
}

// A dry run only reads 123.SET.
setfile::Intent intentOf(const Request& request) {
  return request.dryRun ? setfile::Intent::Read : setfile::Intent::Change;
}

}  // namespace

// Lets a caller refuse a hopeless run before asking the user anything. kExitDone here means only
// that the run may go on; changeSetFile opens the file afresh and can still fail.
int refuseEarly(const Request& request) {
  const setfile::Failure f = setfile::checkSetFile(request.directory, intentOf(request));
  return f.ok() ? kExitDone : failed(f);
}

int changeSetFile(const Request& request) {
  // The image, and the bytes it was loaded with: too big for the stack.
  static setfile::SetFileImage image;
  static setfile::SetFileImage loaded;
  setfile::SetFile file;
  if (auto f = setfile::openSetFile(request.directory, file, intentOf(request)); !f.ok()) {
    return failed(f);
  }
  // The lock is taken before the bytes are read, so that what gets stored is based on what the
  // file held under the lock. A dry run writes nothing and takes none.
  if (!request.dryRun) {
    if (auto f = setfile::lockSetFile(file); !f.ok()) return failed(f, file.shown);
  }
  if (auto f = setfile::loadSetFile(file, image); !f.ok()) return failed(f);
  // Has to come before patching, which overwrites `image`; the dry-run report and the explanation
  // for an unchanged file both need the old bytes.
  loaded = image;

  int format = request.format;
  patch::PatchReport report;
  if (request.change == Change::Convert) {
    report = patch::applyPatchSet(view(image), format);
  } else {
    format = formatToUndo(file.shown, image);
    if (format == 0) return kExitNothing;
    report = patch::undoPatchSet(view(image), format);
  }
  // Places can be found and still keep their bytes, so the decision rests on this and not on the
  // positions in the report.
  const bool changed = patch::changedAnything(view(image), report);

  if (request.dryRun) {
    const bool convert = request.change == Change::Convert;
    const std::string title = convert ? "converting to " + formatName(format)
                                      : "turning " + formatName(format) + " back to 80 columns";
    // An undo lists only the slots before kRepairSlot, so the repair place does not appear in its
    // report.
    const std::string out =
        changeReport(file.shown, title, view(loaded), view(image), report,
                     convert ? patch::kSlotCount : patch::kRepairSlot, useColour());
    if (!platform::writeOutput(out)) {
      complainAboutOutput(errno);
      return kExitFailed;
    }
    return changed ? kExitDone : kExitNothing;
  }
  if (!changed) {
    if (request.change == Change::Convert) {
      sayNothingToConvert(file, loaded);
    } else {
      complain(file.shown, "nothing to undo: no converted place was found");
    }
    return kExitNothing;
  }
  if (request.change == Change::Convert) warnMissing(file.shown, report);
  // A failure after the new file is in place is only a warning: the conversion stands, so the run
  // goes on to report success. Any other failure ends it as unchanged.
  if (auto f = setfile::storeSetFile(file, image); !f.ok()) {
    if (!f.converted()) return failed(f, file.shown);
    complain(f.path, "warning: " + setfile::describe(f));
  }
  const std::string done =
      request.change == Change::Convert
          ? std::string(kSuccessText, shownLength(kSuccessText))
          : file.shown + ": turned back from " + formatName(format) + " to 80 columns by 25 rows\n";
  // The file is already converted by now, so a failed write of the message does not alter the exit
  // status.
  if (!platform::writeOutput(done)) complain("standard output", platform::describeError(errno));
  return kExitDone;
}

int reportSetFile(const std::string& directory) {
  static setfile::SetFileImage image;
  setfile::SetFile file;
  auto f = setfile::openSetFile(directory, file);
  // Loading is tried only if opening worked, and one test then handles a failure of either.
  if (f.ok()) f = setfile::loadSetFile(file, image);
  if (!f.ok()) return failed(f);

  CheckFacts facts;
  facts.survey = patch::surveyImage(view(image));
  // The image has a fixed size and does not show how long the file was, so emptiness is passed on
  // separately.
  facts.empty = file.length == 0;
  facts.lockLeft = setfile::lockLeftOver(file);
  facts.lockShown = file.lockShown;
  if (!platform::writeOutput(checkReport(file.shown, facts))) {
    complainAboutOutput(errno);
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace app
