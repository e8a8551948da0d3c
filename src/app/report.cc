/*
 * Turns patch results into the text the user reads, returning strings and leaving the writing to
 * the caller. changeReport compares two images at the positions a patch run reported, while
 * checkReport describes a survey place by place and then gives a verdict. Both build on small
 * helpers for labels, positions and lists. Sets of formats and places travel as bit masks: bit 0
 * is format 1 in the one and slot 0 in the other.
 */
#include "app/report.h"

#include <cstdio>
#include <cstring>

namespace app {
namespace {

using patch::kNotFound;
using patch::kSlotCount;

// Pads to at least five digits, so 1234h prints as 0x01234. Callers test for kNotFound first, as
// it would print like a real position.
std::string hex(std::int32_t position) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%05X", static_cast<unsigned>(position));
  return text;
}

// Slots count from 0 but are shown from 1. The name is padded to 28 characters so that what
// follows lines up.
std::string slotLabel(int slot) {
  char text[64];
  std::snprintf(text, sizeof text, "%2d %-28s", slot + 1, patch::kSlots[slot].what);
  return text;
}

// One place's bytes before and after, the changed ones marked.
std::string byteLines(const std::uint8_t* before, const std::uint8_t* after, std::size_t length,
                      bool colour) {
  // All three prefixes are six characters wide, which keeps each byte under its old value and each
  // mark under its byte.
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
    // Colour codes go into this line alone; they take no width on the terminal, so the columns
    // still match.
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
  // The marks stand in for colour and are left out when it is used. Trailing blanks are cut: with
  // only the second of three bytes changed, the line ends right after its ^^.
  if (anyMark && !colour) {
    while (!marks.empty() && marks.back() == ' ') marks.pop_back();
    lines += marks + "\n";
  }
  return lines;
}

std::string placeState(int slot, const patch::SlotSurvey& s) {
  // The repair place is described by its original form alone, so it returns before the formats are
  // looked at.
  if (slot == patch::kRepairSlot) {
    return s.original != kNotFound ? "constant mode 50h form at " + hex(s.original)
                                   : "not found (nothing to repair)";
  }
  std::string state;
  if (s.original != kNotFound) {
    state = "80-column form at " + hex(s.original);
    if (slot == patch::kFormat5Slot) state += " (formats 1-4 and 6 keep it)";
  }
  // Formats that wrote the same bytes show as one group at one position.
  unsigned shown = 0;
  for (int f = 1; f <= patch::kFormatCount; ++f) {
    const std::int32_t at = s.converted[f - 1];
    // A format is skipped if an earlier one has already listed it. If formats 1 and 3 share a
    // position, the pass for 1 builds group 101b and adds it to `shown`, and the pass for 3 stops
    // here.
    if (at == kNotFound || (shown & (1u << (f - 1))) != 0) continue;
    unsigned group = 0;
    for (int g = f; g <= patch::kFormatCount; ++g) {
      if (s.converted[g - 1] == at) group |= 1u << (g - 1);
    }
    shown |= group;
    const bool several = (group & (group - 1)) != 0;
    // The mask with a bit for every format, 3Fh if there are six, means the bytes do not tell the
    // formats apart, so no numbers are listed.
    const std::string who = group == (1u << patch::kFormatCount) - 1
                                ? "converted (any format)"
                                : std::string(several ? "formats " : "format ") + formatList(group);
    state += (state.empty() ? "" : "; ") + who + " at " + hex(at);
  }
  return state.empty() ? "neither form found" : state;
}

}  // namespace

// `format` counts from 1 and indexes the table less one, so 0, which elsewhere means no single
// format, must be handled before calling.
std::string formatName(int format) {
  const patch::ScreenFormat& f = patch::kFormats[format - 1];
  char text[96];
  std::snprintf(text, sizeof text, "format %d (%s, %d columns by %d rows, mode %02Xh)", format,
                f.adapter, f.columns, f.rows, f.mode);
  return text;
}

// For example, 101b gives "1, 3"; an empty mask gives an empty string.
std::string formatList(unsigned formats) {
  std::string list;
  for (int f = 1; f <= patch::kFormatCount; ++f) {
    if ((formats & (1u << (f - 1))) == 0) continue;
    list += (list.empty() ? "" : ", ") + std::to_string(f);
  }
  return list;
}

// Here bit 0 is slot 0, without the shift by one that formats have.
std::string placeList(unsigned places) {
  std::string list;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if ((places & (1u << slot)) == 0) continue;
    list += (list.empty() ? "" : ", ") + std::string(patch::kSlots[slot].what);
  }
  return list;
}

std::string changeReport(const std::string& shown, const std::string& title,
                         patch::ConstImage before, patch::ConstImage after,
                         const patch::PatchReport& report, int slots, bool colour) {
  std::string out = shown + ": " + title + "\n";
  int changedPlaces = 0;
  for (int slot = 0; slot < slots; ++slot) {
    const std::int32_t at = report.position[slot];
    out += slotLabel(slot);
    if (at == kNotFound) {
      out += " not found\n";
      continue;
    }
    // One position serves both images, because a patch replaces bytes in place and moves nothing.
    const std::size_t length = patch::kSlots[slot].length;
    const std::uint8_t* was = before.data() + at;
    const std::uint8_t* now = after.data() + at;
    // A place that was found but already holds the bytes to be written is listed, yet not counted
    // as a change.
    if (std::memcmp(was, now, length) == 0) {
      out += " at " + hex(at) + ", left as it is\n";
      continue;
    }
    ++changedPlaces;
    out += " at " + hex(at) + "\n" + byteLines(was, now, length, colour);
  }
  out += changedPlaces == 0
             ? "nothing would change; nothing written\n"
             : std::to_string(changedPlaces) + " place" + (changedPlaces == 1 ? "" : "s") +
                   " would change; nothing written\n";
  return out;
}

std::string checkReport(const std::string& shown, const CheckFacts& facts) {
  std::string out = shown + ":\n";
  for (int slot = 0; slot < kSlotCount; ++slot) {
    out += slotLabel(slot) + " " + placeState(slot, facts.survey.slot[slot]) + "\n";
  }
  const patch::Assessment a = patch::assess(facts.survey);
  const std::string missing = placeList(a.missing);
  // Built in every case but used only where a.missing is not 0, since otherwise the list after the
  // colon would be empty.
  const std::string incomplete = "incomplete: these places were not found: " + missing;
  out += shown + ": ";
  // Emptiness overrides the verdict, which is drawn from the image alone and could only say that
  // no drivers were found.
  if (facts.empty) {
    out += "empty: it holds no drivers\n";
  } else {
    switch (a.verdict) {
      case patch::Verdict::Ready:
        out += a.missing != 0 ? incomplete + "; the others can be converted\n"
                              : std::string("ready to convert\n");
        break;
      case patch::Verdict::Converted:
        out += "converted to " +
               (a.format != 0 ? formatName(a.format) : "one of formats " + formatList(a.formats)) +
               (a.missing != 0 ? "; " + incomplete : std::string()) + "\n";
        break;
      case patch::Verdict::Mixed:
        out +=
            "mixed: holds 80-column and converted places, or places of more than one "
            "format\n";
        break;
      case patch::Verdict::NoDrivers:
        out += "no 80-column IBM Enhanced drivers found\n";
        break;
    }
  }
  // Added after any verdict, since a leftover lock matters to the next conversion whatever the
  // file holds.
  if (facts.lockLeft) {
    out += facts.lockShown +
           ": lock file left over: another trelvan is converting, or one was stopped before it "
           "finished; if none is running, delete it before converting\n";
  }
  return out;
}

}  // namespace app
