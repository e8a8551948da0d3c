// SPDX-License-Identifier: MIT
#include "core/report.h"

namespace core {
namespace {

using patch::kNotFound;
using patch::kSlotCount;

// "0x01234".
void offset(Sink& out, std::int32_t position) {
  out.put("0x");
  out.hex(static_cast<unsigned long>(position), 5);
}

// " 1 screen-size record          ".
void slotLabel(Sink& out, int slot) {
  out.number(static_cast<unsigned long>(slot + 1), 2);
  out.put(' ');
  out.padded(patch::kSlots[slot].what, 28);
}

// One place's bytes before and after, the changed ones marked.
void byteLines(Sink& out, patch::ConstImage image, const patch::PatchReport& report, std::size_t at,
               std::size_t length, bool colour) {
  out.put("      ");
  for (std::size_t i = 0; i < length; ++i) {
    out.hex(patch::byteBefore(image, report, at + i), 2);
    if (i + 1 < length) out.put(' ');
  }
  out.put("\n   -> ");
  std::size_t lastChange = 0;
  bool anyChange = false;
  for (std::size_t i = 0; i < length; ++i) {
    const bool changed = patch::byteBefore(image, report, at + i) != image[at + i];
    if (changed) {
      lastChange = i;
      anyChange = true;
    }
    if (changed && colour) out.put("\033[1;31m");
    out.hex(image[at + i], 2);
    if (changed && colour) out.put("\033[0m");
    if (i + 1 < length) out.put(' ');
  }
  out.put('\n');
  if (!anyChange || colour) return;
  out.put("      ");
  for (std::size_t i = 0; i <= lastChange; ++i) {
    out.put(patch::byteBefore(image, report, at + i) != image[at + i] ? "^^" : "  ");
    if (i < lastChange) out.put(' ');
  }
  out.put('\n');
}

void placeState(Sink& out, int slot, const patch::SlotSurvey& s) {
  if (slot == patch::kRepairSlot) {
    if (s.original == kNotFound) {
      out.put("not found (nothing to repair)");
      return;
    }
    out.put("constant mode 50h form at ");
    offset(out, s.original);
    return;
  }
  bool any = false;
  if (s.original != kNotFound) {
    out.put("80-column form at ");
    offset(out, s.original);
    if (slot == patch::kFormat5Slot) out.put(" (formats 1-4 and 6 keep it)");
    any = true;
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
    if (any) out.put("; ");
    any = true;
    if (group == (1u << patch::kFormatCount) - 1) {
      out.put("converted (any format)");
    } else {
      out.put((group & (group - 1)) != 0 ? "formats " : "format ");
      formatList(out, group);
    }
    out.put(" at ");
    offset(out, at);
  }
  if (!any) out.put("neither form found");
}

// "format 2 (…)", or "one of formats 2, 4" when several fit.
void convertedTo(Sink& out, const patch::Assessment& a) {
  if (a.format != 0) {
    formatName(out, a.format);
    return;
  }
  out.put("one of formats ");
  formatList(out, a.formats);
}

void incomplete(Sink& out, unsigned missing) {
  out.put("incomplete: these places were not found: ");
  placeList(out, missing);
}

}  // namespace

void formatName(Sink& out, int format) {
  const patch::ScreenFormat& f = patch::kFormats[format - 1];
  out.put("format ");
  out.number(static_cast<unsigned long>(format));
  out.put(" (");
  out.put(f.adapter);
  out.put(", ");
  out.number(static_cast<unsigned long>(f.columns));
  out.put(" columns by ");
  out.number(static_cast<unsigned long>(f.rows));
  out.put(" rows, mode ");
  out.hex(f.mode, 2);
  out.put("h)");
}

void menuLine(Sink& out, int format) {
  const patch::ScreenFormat& f = patch::kFormats[format - 1];
  out.number(static_cast<unsigned long>(format));
  out.put(". ");
  out.put(f.adapter);
  out.put(' ');
  out.number(static_cast<unsigned long>(f.columns));
  out.put(" columns * ");
  out.number(static_cast<unsigned long>(f.rows));
  out.put(" rows (mode ");
  out.hex(f.mode, 2);
  out.put(" hex)");
}

void formatList(Sink& out, unsigned formats) {
  bool first = true;
  for (int f = 1; f <= patch::kFormatCount; ++f) {
    if ((formats & (1u << (f - 1))) == 0) continue;
    if (!first) out.put(", ");
    first = false;
    out.number(static_cast<unsigned long>(f));
  }
}

void placeList(Sink& out, unsigned places) {
  bool first = true;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if ((places & (1u << slot)) == 0) continue;
    if (!first) out.put(", ");
    first = false;
    out.put(patch::kSlots[slot].what);
  }
}

void changeReport(Sink& out, const char* shown, Change change, int format, patch::ConstImage image,
                  const patch::PatchReport& report, bool colour) {
  out.put(shown);
  if (change == Change::Convert) {
    out.put(": converting to ");
    formatName(out, format);
  } else {
    out.put(": turning ");
    formatName(out, format);
    out.put(" back to 80 columns");
  }
  out.put('\n');
  // Turning back never looks for the repair slot's place.
  const int slots = change == Change::Convert ? kSlotCount : patch::kRepairSlot;
  unsigned long changedPlaces = 0;
  for (int slot = 0; slot < slots; ++slot) {
    const std::int32_t at = report.position[slot];
    slotLabel(out, slot);
    if (at == kNotFound) {
      out.put(" not found\n");
      continue;
    }
    const auto where = static_cast<std::size_t>(at);
    const std::size_t length = patch::kSlots[slot].length;
    bool changed = false;
    for (std::size_t i = 0; i < length && !changed; ++i) {
      changed = patch::byteBefore(image, report, where + i) != image[where + i];
    }
    out.put(" at ");
    offset(out, at);
    if (!changed) {
      out.put(", left as it is\n");
      continue;
    }
    ++changedPlaces;
    out.put('\n');
    byteLines(out, image, report, where, length, colour);
  }
  if (changedPlaces == 0) {
    out.put("nothing would change; nothing written\n");
    return;
  }
  out.number(changedPlaces);
  out.put(changedPlaces == 1 ? " place would change; nothing written\n"
                             : " places would change; nothing written\n");
}

void verdictLine(Sink& out, const char* shown, const CheckFacts& facts) {
  const patch::Assessment a = patch::assess(facts.survey);
  out.put(shown);
  out.put(": ");
  if (facts.empty) {
    out.put("empty: it holds no drivers");
  } else {
    switch (a.verdict) {
      case patch::Verdict::Ready:
        if (a.missing != 0) {
          incomplete(out, a.missing);
          out.put("; the others can be converted");
        } else {
          out.put("ready to convert");
        }
        break;
      case patch::Verdict::Converted:
        out.put("converted to ");
        convertedTo(out, a);
        if (a.missing != 0) {
          out.put("; ");
          incomplete(out, a.missing);
        }
        break;
      case patch::Verdict::Mixed:
        out.put(
            "mixed: holds 80-column and converted places, or places of more than one "
            "format");
        break;
      case patch::Verdict::NoDrivers:
        out.put("no 80-column IBM Enhanced drivers found");
        break;
    }
  }
}

void checkReport(Sink& out, const char* shown, const CheckFacts& facts) {
  out.put(shown);
  out.put(":\n");
  for (int slot = 0; slot < kSlotCount; ++slot) {
    slotLabel(out, slot);
    out.put(' ');
    placeState(out, slot, facts.survey.slot[slot]);
    out.put('\n');
  }
  verdictLine(out, shown, facts);
  out.put('\n');
  if (facts.note != nullptr) {
    out.put(facts.noteAbout);
    out.put(": ");
    out.put(facts.note);
    out.put('\n');
  }
}

void nothingToConvert(Sink& out, bool empty, const patch::Assessment& a, const char* undoAdvice) {
  if (empty) {
    out.put(
        "empty: it holds no drivers to convert; install LOTUS 123 with the IBM Enhanced "
        "drivers for 80 columns by 25 rows with LOTUS INSTALL");
    return;
  }
  if (a.verdict == patch::Verdict::Converted) {
    out.put("converted to ");
    if (a.format != 0) {
      out.put("format ");
      out.number(static_cast<unsigned long>(a.format));
    } else {
      out.put("one of formats ");
      formatList(out, a.formats);
    }
    out.put(" already; ");
    out.put(undoAdvice);
    return;
  }
  out.put(
      "nothing to convert: the file does not hold the 80-column drivers that this format "
      "converts (other drivers are installed); install the IBM Enhanced drivers for 80 "
      "columns by 25 rows again with LOTUS INSTALL");
}

void missingWarning(Sink& out, unsigned missing) {
  out.put(
      "warning: these places of the 80-column drivers were not found and were left as they "
      "were: ");
  placeList(out, missing);
}

void undoRefusal(Sink& out, const patch::UndoChoice& choice) {
  if (choice.fits != 0) {
    out.put("cannot tell which format to undo: formats ");
    formatList(out, choice.fits);
    out.put(" fit its converted places and would turn it back differently");
  } else if ((choice.evidenced & (choice.evidenced - 1)) != 0) {
    out.put("cannot tell which format to undo: places converted for formats ");
    formatList(out, choice.evidenced);
    out.put(" were found");
  } else {
    out.put(
        "nothing to undo: no place holds the bytes that a conversion by trelvan writes, so it "
        "was not converted by trelvan or was turned back already");
  }
}

void turnedBack(Sink& out, const char* shown, int format) {
  out.put(shown);
  out.put(": turned back from format ");
  out.number(static_cast<unsigned long>(format));
  out.put(" to 80 columns by 25 rows\n");
}

void noRoom(Sink& out, unsigned long needed, unsigned long available) {
  out.put("not enough room on the disk for the new file: it needs ");
  out.number(needed);
  out.put(" bytes and ");
  out.number(available);
  out.put(" are free; free some room and run it again");
}

}  // namespace core
