#include "app/convert.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/dialogue.h"
#include "app/messages.h"
#include "patch/patch.h"
#include "patch/survey.h"
#include "platform/console.h"
#include "setfile/setfile.h"

namespace app {
namespace {

static_assert(setfile::kImageSize == patch::kImageSize);

using patch::kNotFound;
using patch::kSlotCount;

// The image, and the bytes it was loaded with, live for the whole run.
setfile::SetFileImage image;
setfile::SetFileImage loaded;

patch::Image view(setfile::SetFileImage& i) {
  return patch::Image(i.bytes, patch::kImageSize);
}

// Says what went wrong; after a failed write, that `shown` (123.SET as found)
// is as it was.
int failed(const setfile::Failure& f, const std::string& shown = "") {
  std::string reason = setfile::describe(f);
  const auto p = f.problem;
  if (p == setfile::Problem::WriteFailed || p == setfile::Problem::SyncFailed ||
      p == setfile::Problem::RenameFailed) {
    reason += "; " + shown + " is unchanged";
  }
  complain(f.path, reason);
  return kExitFailed;
}

std::string formatName(int format) {
  const patch::ScreenFormat& f = patch::kFormats[format - 1];
  char text[96];
  std::snprintf(text, sizeof text, "format %d (%s, %d columns by %d rows, mode %02Xh)", format,
                f.adapter, f.columns, f.rows, f.mode);
  return text;
}

std::string hex(std::int32_t position) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%05X", static_cast<unsigned>(position));
  return text;
}

std::string slotLabel(int slot) {
  char text[64];
  std::snprintf(text, sizeof text, "%2d %-28s", slot + 1, patch::kSlots[slot].what);
  return text;
}

bool useColour() {
  const char* noColour = std::getenv("NO_COLOR");
  return platform::outputIsTerminal() && (noColour == nullptr || noColour[0] == '\0');
}

// One place's bytes before and after, the changed ones marked.
std::string byteLines(const std::uint8_t* before, const std::uint8_t* after, std::size_t length) {
  const bool colour = useColour();
  std::string was = "      ";
  std::string now = "   -> ";
  std::string marks = "      ";
  bool anyMark = false;
  for (std::size_t i = 0; i < length; ++i) {
    char b[4];
    std::snprintf(b, sizeof b, "%02X", before[i]);
    was += b;
    std::snprintf(b, sizeof b, "%02X", after[i]);
    const bool changed = before[i] != after[i];
    now += changed && colour ? std::string("\033[1;31m") + b + "\033[0m" : std::string(b);
    marks += changed ? "^^" : "  ";
    anyMark = anyMark || changed;
    if (i + 1 < length) {
      was += ' ';
      now += ' ';
      marks += ' ';
    }
  }
  std::string lines = was + "\n" + now + "\n";
  if (anyMark && !colour) {
    while (!marks.empty() && marks.back() == ' ') marks.pop_back();
    lines += marks + "\n";
  }
  return lines;
}

std::string changeReport(const std::string& shown, const std::string& title,
                         const patch::PatchReport& report, int firstSlot, int lastSlot) {
  std::string out = shown + ": " + title + "\n";
  int changedPlaces = 0;
  for (int slot = firstSlot; slot <= lastSlot; ++slot) {
    const std::int32_t at = report.position[slot];
    out += slotLabel(slot);
    if (at == kNotFound) {
      out += " not found\n";
      continue;
    }
    const std::size_t length = patch::kSlots[slot].length;
    const std::uint8_t* was = loaded.bytes + at;
    const std::uint8_t* now = image.bytes + at;
    if (std::memcmp(was, now, length) == 0) {
      out += " at " + hex(at) + ", left as it is\n";
      continue;
    }
    ++changedPlaces;
    out += " at " + hex(at) + "\n" + byteLines(was, now, length);
  }
  out += changedPlaces == 0
             ? "nothing would change; nothing written\n"
             : std::to_string(changedPlaces) + " place" + (changedPlaces == 1 ? "" : "s") +
                   " would change; nothing written\n";
  return out;
}

void warnMissing(const std::string& shown, const patch::PatchReport& report) {
  const unsigned places = patch::missingPlaces(report);
  std::string missing;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if ((places & (1u << slot)) == 0) continue;
    missing += (missing.empty() ? "" : ", ") + std::string(patch::kSlots[slot].what);
  }
  if (!missing.empty()) {
    complain(shown,
             "warning: these places of the 80-column drivers were not found and were "
             "left as they were: " +
                 missing);
  }
}

std::string formatList(unsigned formats) {
  std::string list;
  for (int f = 1; f <= patch::kFormatCount; ++f) {
    if ((formats & (1u << (f - 1))) == 0) continue;
    list += (list.empty() ? "" : ", ") + std::to_string(f);
  }
  return list;
}

// The format an image was converted to, or 0 after saying why none can be told.
int formatToUndo(const std::string& shown) {
  const unsigned formats = patch::formatsEvidenced(patch::surveyImage(view(image)));
  if (formats == 0) {
    complain(shown,
             "nothing to undo: no place holds bytes that a conversion writes for one "
             "format alone, so it was not converted by trelvan or was turned back "
             "already");
    return 0;
  }
  if ((formats & (formats - 1)) != 0) {
    complain(shown, "cannot tell which format to undo: places converted for formats " +
                        formatList(formats) + " were found");
    return 0;
  }
  return patch::onlyFormatIn(formats);
}

int change(const Request& request, setfile::SetFile& file) {
  if (auto f = setfile::openSetFile(request.directory, file); !f.ok()) return failed(f);
  if (!request.dryRun) {
    if (auto f = setfile::lockSetFile(file); !f.ok()) return failed(f);
  }
  if (auto f = setfile::loadSetFile(file, image); !f.ok()) return failed(f);
  loaded = image;

  int format = request.format;
  patch::PatchReport report;
  if (request.change == Change::Convert) {
    report = patch::applyPatchSet(view(image), format);
  } else {
    format = formatToUndo(file.shown);
    if (format == 0) return kExitNothing;
    report = patch::undoPatchSet(view(image), format);
  }
  const bool changed = patch::changedAnything(view(image), report);

  if (request.dryRun) {
    const std::string title = request.change == Change::Convert
                                  ? "converting to " + formatName(format)
                                  : "turning " + formatName(format) + " back to 80 columns";
    const int last = request.change == Change::Convert ? kSlotCount - 1 : kSlotCount - 2;
    if (!platform::writeOutput(changeReport(file.shown, title, report, 0, last))) {
      complain("standard output", platform::describeError(errno));
      return kExitFailed;
    }
    return changed ? kExitDone : kExitNothing;
  }
  if (!changed) {
    complain(file.shown,
             request.change == Change::Convert
                 ? "nothing to convert: the file does not hold the 80-column drivers that this "
                   "format converts (other drivers are installed, or it is converted already); "
                   "install the IBM Enhanced drivers for 80 columns by 25 rows again with LOTUS "
                   "INSTALL before converting again"
                 : "nothing to undo: no converted place was found");
    return kExitNothing;
  }
  if (request.change == Change::Convert) warnMissing(file.shown, report);
  if (auto f = setfile::storeSetFile(file, image); !f.ok()) {
    if (f.problem != setfile::Problem::NotDurable) return failed(f, file.shown);
    complain(f.path, "warning: " + setfile::describe(f));
  }
  const std::string done =
      request.change == Change::Convert
          ? std::string(kSuccessText, shownLength(kSuccessText))
          : file.shown + ": turned back from " + formatName(format) + " to 80 columns by 25 rows\n";
  if (!platform::writeOutput(done)) complain("standard output", platform::describeError(errno));
  return kExitDone;
}

std::string placeState(int slot, const patch::SlotSurvey& s) {
  if (slot == kSlotCount - 1) {
    return s.original != kNotFound ? "constant mode 50h form at " + hex(s.original)
                                   : "not found (nothing to repair)";
  }
  std::string state;
  if (s.original != kNotFound) {
    state = "80-column form at " + hex(s.original);
    if (slot == 4) state += " (formats 1-4 and 6 keep it)";
  }
  // Formats that wrote the same bytes show as one group at one position.
  unsigned shown = 0;
  for (int f = 1; f <= patch::kFormatCount; ++f) {
    const std::int32_t at = s.converted[f - 1];
    if (at == kNotFound || (shown & (1u << (f - 1))) != 0) continue;
    unsigned group = 0;
    for (int g = f; g <= patch::kFormatCount; ++g) {
      if (s.converted[g - 1] == at) group |= 1u << (g - 1);
    }
    shown |= group;
    const bool several = (group & (group - 1)) != 0;
    const std::string who = group == (1u << patch::kFormatCount) - 1
                                ? "converted (any format)"
                                : std::string(several ? "formats " : "format ") + formatList(group);
    state += (state.empty() ? "" : "; ") + who + " at " + hex(at);
  }
  return state.empty() ? "neither form found" : state;
}

}  // namespace

int changeSetFile(const Request& request) {
  setfile::SetFile file;
  const int status = change(request, file);
  setfile::closeSetFile(file);
  return status;
}

int checkSetFile(const std::string& directory) {
  setfile::SetFile file;
  auto f = setfile::openSetFile(directory, file);
  if (f.ok()) f = setfile::loadSetFile(file, image);
  setfile::closeSetFile(file);
  if (!f.ok()) return failed(f);

  const patch::Survey survey = patch::surveyImage(view(image));
  std::string out = file.shown + ":\n";
  for (int slot = 0; slot < kSlotCount; ++slot) {
    out += slotLabel(slot) + " " + placeState(slot, survey.slot[slot]) + "\n";
  }
  const patch::Assessment a = patch::assess(survey);
  switch (a.verdict) {
    case patch::Verdict::Ready:
      out += file.shown + ": ready to convert\n";
      break;
    case patch::Verdict::Converted:
      out += file.shown + ": converted to " + formatName(a.format) + "\n";
      break;
    case patch::Verdict::Mixed:
      out += file.shown +
             ": mixed: holds 80-column and converted places, or places of more "
             "than one format\n";
      break;
    case patch::Verdict::NoDrivers:
      out += file.shown + ": no 80-column IBM Enhanced drivers found\n";
      break;
  }
  if (!platform::writeOutput(out)) {
    complain("standard output", platform::describeError(errno));
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace app
