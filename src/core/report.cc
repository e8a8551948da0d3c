// SPDX-License-Identifier: MIT
#include "core/report.h"

#include "core/wrap.h"

namespace core {

#ifndef TRELVAN_SCREEN_COLUMNS_ONLY
std::size_t reportColumns = kLineWidth;
#endif

namespace {

// A place's label in the reports: its number, a space, its name padded.
constexpr int kNumberWidth = 2;
constexpr std::size_t kNameWidth = 28;
// The characters before a place's state in --check's report: the label
// and a space. A state's later lines start under its first.
constexpr std::size_t kStateColumn = kNumberWidth + 1 + kNameWidth + 1;
// Narrower than this, a report puts each state under its place's name,
// indented past the place's number.
constexpr std::size_t kStatesBeside = kStateColumn + 24;
constexpr std::size_t kUnderName = kNumberWidth + 1;

// What a file with converted places of more than one kind holds.
constexpr char kMixed[] = "mixed: converted places beside 80-column ones, or of several formats";

using engine::kNotFound;
using engine::kSlotCount;

// Puts `text` with each '#' in it as the next of `values` in decimal, and
// each '$' as two hexadecimal digits.
[[gnu::noinline]] void say(Sink& out, const char* text, const unsigned* values = nullptr) {
  for (; *text != '\0'; ++text) {
    if (*text == '#') {
      out.number(*values++);
    } else if (*text == '$') {
      out.hex(*values++, 2);
    } else {
      out.put(*text);
    }
  }
}

// "0x01234".
void offset(Sink& out, std::int32_t position) {
  out.put("0x");
  out.hex(static_cast<unsigned long>(position), 5);
}

// " 1 screen-size record          ".
void slotLabel(Sink& out, int slot) {
  out.number(static_cast<unsigned long>(slot + 1), kNumberWidth);
  out.put(' ');
  out.padded(engine::kSlots[slot].what, kNameWidth);
}

// One place's bytes before and after, the changed ones marked.
void byteLines(Sink& out, engine::ConstImage image, const engine::PatchReport& report,
               std::size_t at, std::size_t length, bool colour) {
  out.put("      ");
  for (std::size_t i = 0; i < length; ++i) {
    out.hex(engine::byteBefore(image, report, at + i), 2);
    if (i + 1 < length) out.put(' ');
  }
  out.put("\n   -> ");
  std::size_t lastChange = 0;
  bool anyChange = false;
  for (std::size_t i = 0; i < length; ++i) {
    const bool changed = engine::byteBefore(image, report, at + i) != image[at + i];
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
    out.put(engine::byteBefore(image, report, at + i) != image[at + i] ? "^^" : "  ");
    if (i < lastChange) out.put(' ');
  }
  out.put('\n');
}

// "5Ah".
void modeHex(Sink& out, int mode) {
  out.hex(static_cast<unsigned long>(mode), 2);
  out.put('h');
}

// What one converted place tells: "format 2", "formats 1, 5, 7", "mode
// 5Ah, 30 rows", "mode 5Ah", "30 rows" or "converted (any format)".
void placeSays(Sink& out, const engine::Fit& says) {
  if (says.known() && engine::formatOf(says.target()) == 0) {
    out.put("mode ");
    modeHex(out, says.mode);
    out.put(", ");
    out.number(static_cast<unsigned long>(says.rows));
    out.put(" rows");
    return;
  }
  const unsigned formats = engine::formatsFitting(says);
  if (formats == (1u << engine::kFormatCount) - 1) {
    out.put("converted (any format)");
  } else if (formats != 0) {
    out.put((formats & (formats - 1)) != 0 ? "formats " : "format ");
    formatList(out, formats);
  } else if (says.mode >= 0) {
    out.put("mode ");
    modeHex(out, says.mode);
  } else {
    out.number(static_cast<unsigned long>(says.rows));
    out.put(" rows");
  }
}

void placeState(Sink& out, int slot, const engine::SlotSurvey& s) {
  if (slot == engine::kRepairSlot) {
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
    if (slot == engine::kFormat5Slot) out.put(" (format 5 changes it)");
    any = true;
  }
  if (s.converted.at != kNotFound) {
    if (any) out.put("; ");
    any = true;
    placeSays(out, s.converted.says);
    out.put(" at ");
    offset(out, s.converted.at);
    if (s.disagrees) out.put(", and others later");
  }
  if (!any) out.put("neither form found");
}

void incomplete(Sink& out, unsigned missing) {
  out.put("incomplete: not found: ");
  placeList(out, missing);
}

}  // namespace

void formatName(Sink& out, int format) {
  const engine::ScreenFormat& f = engine::kFormats[format - 1];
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

void targetName(Sink& out, engine::Target target, bool full) {
  if (const int format = engine::formatOf(target); format != 0) {
    if (full) {
      formatName(out, format);
    } else {
      out.put("format ");
      out.number(static_cast<unsigned long>(format));
    }
    return;
  }
  out.put("mode ");
  modeHex(out, target.mode);
  out.put(full ? ", 132 columns by " : ", ");
  out.number(target.rows);
  out.put(" rows");
}

void fitName(Sink& out, const engine::Fit& fit, bool full) {
  if (fit.known()) {
    targetName(out, fit.target(), full);
    return;
  }
  const unsigned formats = engine::formatsFitting(fit);
  if (const int format = engine::onlyFormatIn(formats); format != 0) {
    targetName(out, engine::targetOf(format), full);
  } else if (formats != 0) {
    out.put("one of formats ");
    formatList(out, formats);
  } else if (fit.mode >= 0) {
    out.put("mode ");
    modeHex(out, fit.mode);
    out.put(", 132 columns");
  } else {
    out.put("132 columns by ");
    out.number(static_cast<unsigned long>(fit.rows));
    out.put(" rows");
  }
}

void menuLine(Sink& out, int format) {
  const engine::ScreenFormat& f = engine::kFormats[format - 1];
  const unsigned values[] = {static_cast<unsigned>(format), static_cast<unsigned>(f.columns),
                             static_cast<unsigned>(f.rows), f.mode};
  say(out, "#. ", values);
  out.put(f.adapter);
  say(out, " # columns * # rows (mode $ hex)", values + 1);
}

void formatList(Sink& out, unsigned formats) {
  bool first = true;
  for (int f = 1; f <= engine::kFormatCount; ++f) {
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
    out.put(engine::kSlots[slot].what);
  }
}

namespace {

// Lines that `put` writes, into `out` as they are where the reports have
// the screen's width, else broken at spaces to fit, the later lines of
// each indented by `indent`.
template <typename Put>
void fitted(Sink& out, std::size_t indent, Put put) {
  if (reportColumns >= kLineWidth) {
    put(out);
    return;
  }
  Wrapper lines(out, reportColumns, indent);
  put(lines);
}

}  // namespace

void changeReport(Sink& out, const char* shown, Change change, const engine::Fit& what,
                  engine::ConstImage image, const engine::PatchReport& report, bool colour) {
  {
    Wrapper heading(out, reportColumns, 2);
    heading.put(shown);
    if (change == Change::Convert) {
      heading.put(": converting to ");
      fitName(heading, what, true);
    } else if (change == Change::UndoPlaces) {
      heading.put(": turning its converted places back to 80 columns, place by place");
    } else {
      heading.put(": turning back ");
      fitName(heading, what, true);
    }
    heading.put('\n');
  }
  // Turning back never looks for the repair slot's place.
  const int slots = change == Change::Convert ? kSlotCount : engine::kRepairSlot;
  unsigned long changedPlaces = 0;
  for (int slot = 0; slot < slots; ++slot) {
    const std::int32_t at = report.position[slot];
    if (at == kNotFound) {
      fitted(out, kUnderName, [&](Sink& line) {
        slotLabel(line, slot);
        line.put(" not found\n");
      });
      continue;
    }
    const auto where = static_cast<std::size_t>(at);
    const std::size_t length = engine::kSlots[slot].length;
    bool changed = false;
    for (std::size_t i = 0; i < length && !changed; ++i) {
      changed = engine::byteBefore(image, report, where + i) != image[where + i];
    }
    fitted(out, kUnderName, [&](Sink& line) {
      slotLabel(line, slot);
      line.put(" at ");
      offset(line, at);
      line.put(changed ? "\n" : ", left as it is\n");
    });
    if (!changed) continue;
    ++changedPlaces;
    if (reportColumns >= kLineWidth) {
      byteLines(out, image, report, where, length, colour);
      continue;
    }
    // Rows of as many bytes as fit, a row being "   -> " and three
    // columns a byte.
    const std::size_t perRow = (reportColumns - 6) / 3;
    for (std::size_t from = 0; from < length; from += perRow) {
      byteLines(out, image, report, where + from, length - from < perRow ? length - from : perRow,
                colour);
    }
  }
  fitted(out, 2, [&](Sink& line) {
    if (changedPlaces == 0) {
      line.put("nothing would change; nothing written\n");
      return;
    }
    line.number(changedPlaces);
    line.put(changedPlaces == 1 ? " place would change; nothing written\n"
                                : " places would change; nothing written\n");
  });
}

void verdictLine(Sink& out, const char* shown, const CheckFacts& facts) {
  const engine::Assessment a = engine::assess(facts.survey);
  out.put(shown);
  out.put(": ");
  if (facts.empty) {
    out.put("empty: it holds no drivers");
  } else {
    switch (a.verdict) {
      case engine::Verdict::Ready:
        if (a.missing != 0) {
          incomplete(out, a.missing);
          out.put("; the others can be converted");
        } else {
          out.put("ready to convert");
        }
        break;
      case engine::Verdict::Converted:
        out.put("converted to ");
        fitName(out, a.fit, true);
        if (a.missing != 0) {
          out.put("; ");
          incomplete(out, a.missing);
        }
        break;
      case engine::Verdict::Mixed:
        out.put(kMixed);
        break;
      case engine::Verdict::NoDrivers:
        out.put("no 80-column IBM Enhanced drivers found");
        break;
    }
  }
}

void checkReport(Sink& out, const char* shown, const CheckFacts& facts) {
  Wrapper lines(out, reportColumns, 2);
  lines.put(shown);
  lines.put(":\n");
  const bool beside = reportColumns >= kStatesBeside;
  lines.setIndent(beside ? kStateColumn : kUnderName);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    slotLabel(lines, slot);
    // Spaces at the end of a line are never put out.
    lines.put(beside ? " " : "\n   ");
    placeState(lines, slot, facts.survey.slot[slot]);
    lines.put('\n');
  }
  lines.setIndent(2);
  if (!facts.verdictApart) {
    verdictLine(lines, shown, facts);
    lines.put('\n');
  }
  if (facts.note != nullptr) {
    lines.put(facts.noteAbout);
    lines.put(": ");
    lines.put(facts.note);
    lines.put('\n');
  }
}

void nothingToConvert(Sink& out, bool empty, const engine::Assessment& a, const char* undoAdvice) {
  if (empty) {
    out.put(
        "empty: it holds no drivers to convert; install LOTUS 123 with the IBM Enhanced "
        "drivers for 80 columns by 25 rows with LOTUS INSTALL");
    return;
  }
  if (a.verdict == engine::Verdict::Converted) {
    out.put("converted to ");
    fitName(out, a.fit, false);
    out.put(" already; ");
    out.put(undoAdvice);
    return;
  }
  if (a.anyConverted) {
    out.put(kMixed);
    out.put("; ");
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

void undoRefusal(Sink& out, const engine::UndoChoice& choice, const char* program) {
  if (choice.placeByPlace) {
    out.put(
        "nothing to undo for certain: the one converted place, the second mode switch in its "
        "constant form, may be the drivers' own; it was left as it is");
    return;
  }
  out.put("nothing to undo: no place holds the bytes that a conversion by ");
  out.put(program);
  out.put(" writes, so it was not converted by ");
  out.put(program);
  out.put(" or was turned back already");
}

void turnedBack(Sink& out, const char* shown, const engine::UndoChoice& choice) {
  Wrapper line(out, kLineWidth, 2);
  line.put(shown);
  if (choice.placeByPlace) {
    line.put(": turned back to 80 columns by 25 rows, place by place: ");
    placeList(line, choice.places);
  } else {
    line.put(": turned back from ");
    fitName(line, choice.fit, false);
    line.put(" to 80 columns by 25 rows");
  }
  line.put('\n');
}

namespace {

using Word = std::uint16_t;

// A line number of the CRT controller: the low 8 bits in `low`, bits 8
// and 9 in bit 0 of `bit8` and of `bit9`. In 16 bits, and written out
// where it is used, it keeps TRELVAN.EXE smallest.
[[gnu::always_inline]] inline Word lineNumber(Word low, Word bit8, Word bit9) {
  return static_cast<Word>(low | (bit8 & 1u) << 8 | (bit9 & 1u) << 9);
}

}  // namespace

Drawn drawnBy(const std::uint8_t* crtc) {
  const Word overflow = crtc[7];
  const Word scan = crtc[9];
  // Scan lines to a character row, twice its height when double scanning.
  const Word height = static_cast<Word>(((scan & 0x1Fu) + 1) << (scan >> 7));
  const Word pitch = static_cast<Word>(crtc[0x13] * 2u);
  // The vertical display end, with its bits 8 and 9 from the overflow.
  const Word lines = static_cast<Word>(lineNumber(crtc[0x12], overflow >> 1, overflow >> 6) + 1);
  const Word rows = static_cast<Word>(lines / height);
  // The vertical blanking runs from its start on to where a line's low 7
  // bits are the end register's. Where that is after the frame's last line
  // (the vertical total), it runs on over lines 0 to `end` of the next
  // frame, and the picture starts the whole rows these cover down. DOSBox
  // 0.74 draws it so even where the blanking starts after the last line.
  const Word total = lineNumber(crtc[6], overflow, overflow >> 5);
  const Word blank = lineNumber(crtc[0x15], overflow >> 3, scan >> 5);
  const Word end = crtc[0x16];
  Word hidden = 0;
  // Its last line, blank + 1 + ((end - blank - 2) & 7Fh), after the total.
  if (blank + ((end - blank - 2) & 0x7Fu) >= total) {
    hidden = static_cast<Word>(((end + 1) & 0x7Fu) / height);
    if (hidden > rows) hidden = rows;
  }
  // The preset row scan hides the top lines of the first row; the rows
  // before the start address are not shown (a part of one counts; the
  // offset is even, and 1 more than it keeps 0 from being divided by).
  const Word start = static_cast<Word>(crtc[0x0C] << 8 | crtc[0x0D]);
  const Word down = static_cast<Word>(hidden + ((crtc[8] & 0x1Fu) != 0) +
                                      (static_cast<unsigned>(start) + pitch) / (pitch | 1u));
  const Word columns = static_cast<Word>(crtc[1] + 1u);
  return {columns == 132 ? pitch : columns, static_cast<Word>(rows - hidden), down};
}

namespace {

// "TRELVAN /F:7", or "TRELVAN /M:5A /R:30" for a mode by number; the
// format, or 0.
unsigned switchFor(Sink& out, const ModeSeen& m) {
  const unsigned format =
      static_cast<unsigned>(engine::formatOf({m.mode, static_cast<std::uint8_t>(m.rows)}));
  const unsigned values[] = {format != 0 ? format : m.mode, m.rows};
  say(out, format != 0 ? "TRELVAN /F:#" : "TRELVAN /M:$ /R:#", values);
  return format;
}

// What the BIOS set for a mode: no such mode, something other than 132
// columns of text, those as the BIOS says, or those drawn otherwise.
enum Kind : std::uint8_t { kAbsent, kOther, kRight, kMisdrawn };

[[gnu::noinline]] Kind kindOf(const ModeSeen* m, bool vga) {
  if (!m->set) return kAbsent;
  if (m->columns != 132 || !m->text) return kOther;
  const Drawn& d = m->drawn;
  return vga && (d.columns != 132 || d.rows != m->rows || d.down != 0) ? kMisdrawn : kRight;
}

// What the VGA draws of a mode otherwise than the BIOS says, in a line:
// "mode 18h: 88 rows where the BIOS says 86", "mode 24h: starts 3 rows
// down", both, and "136 by 25 where the BIOS says 132 by 25" where the
// columns differ. With numbers of at most 5 digits, it fits kLineWidth.
void misdrawn(Sink& out, const ModeSeen& m) {
  const Drawn& d = m.drawn;
  const bool wide = d.columns != 132;
  const unsigned values[] = {m.mode, d.columns, d.rows, m.rows, d.down};
  say(out, "  mode $h: ", values);
  const char* joint = "";
  if (wide || d.rows != m.rows) {
    // The BIOS says 132 columns of every mode listed here.
    say(out, wide ? "# by # where the BIOS says 132 by #" : "# rows where the BIOS says #",
        values + 2 - wide);
    joint = ", ";
  }
  if (d.down != 0) {
    out.put(joint);
    say(out, d.down == 1 ? "starts 1 row down" : "starts # rows down", values + 4);
  }
  out.put('\n');
}

}  // namespace

static_assert(engine::kLowestMode == 0x14 && engine::kHighestMode == 0x7F,
              "the report names the modes tried");

void displayReport(Sink& out, const ModeSeen* modes, int count, bool vga) {
  if (!vga) out.put("No VGA answers: these are the BIOS's figures.\n");
  out.put("What this display shows of each format's mode:\n");
  for (int f = 1; f <= engine::kFormatCount; ++f) {
    const engine::ScreenFormat& t = engine::kFormats[f - 1];
    const ModeSeen* seen = &modes[t.mode - engine::kLowestMode];
    out.put("  ");
    menuLine(out, f);
    const Kind kind = kindOf(seen, vga);
    if (kind == kAbsent || kind == kMisdrawn) {
      out.put(kind == kAbsent ? ": the BIOS has no such mode\n" : ": no, it misdraws\n");
      continue;
    }
    out.put(kind == kRight && seen->rows == t.rows ? ": yes, " : ": no, ");
    const unsigned values[] = {seen->columns, seen->rows};
    say(out, "# columns by # rows\n", values);
  }
  out.put("The 132-column text modes this display shows, of modes 14h to 7Fh:\n");
  // Those that show, then those misdrawn.
  const ModeSeen* choice = nullptr;
  int best = 4;
  for (const Kind listed : {kRight, kMisdrawn}) {
    bool first = true;
    for (int i = 0; i < count; ++i) {
      const ModeSeen& m = modes[i];
      if (kindOf(&m, vga) != listed) continue;
      if (listed == kMisdrawn && first) {
        out.put("The 132-column modes it misdraws, not to use:\n");
      }
      first = false;
      if (listed == kMisdrawn) {
        misdrawn(out, m);
        continue;
      }
      const unsigned said[] = {m.mode, m.rows};
      say(out, "  mode $h, 132 columns by # rows: ", said);
      // A format before a mode by number, and 25 rows before more.
      const int rank = (switchFor(out, m) != 0 ? 0 : 2) + (m.rows == 25 ? 0 : 1);
      if (rank < best) {
        best = rank;
        choice = &m;
      }
      out.put('\n');
    }
    if (choice == nullptr && listed == kRight) {
      out.put("  none: LOTUS 123 cannot show 132 columns on this display\n");
    }
  }
  if (choice == nullptr) return;
  out.put("Choose ");
  switchFor(out, *choice);
  out.put(", or another line's switches.\n");
}

void noRoom(Sink& out, unsigned long needed, unsigned long available) {
  out.put("not enough room on the disk for the new file: it needs ");
  out.number(needed);
  out.put(" bytes and ");
  out.number(available);
  out.put(" are free; free some room and run it again");
}

}  // namespace core
