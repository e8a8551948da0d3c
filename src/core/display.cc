// SPDX-License-Identifier: MIT
#include "core/display.h"

#include "core/wrap.h"

namespace core {
namespace {

// What a mode that misdraws draws: "88 rows where the BIOS says 86",
// "starts 3 rows down".
void misdrawWords(Sink& out, const ModeFact& m) {
  if (m.drawnRows != 0) {
    out.number(m.drawnRows);
    out.put(" rows where the BIOS says ");
    out.number(m.rows);
    if (m.rowsDown != 0) out.put(", and ");
  }
  if (m.rowsDown != 0) {
    out.put("starts ");
    out.number(m.rowsDown);
    out.put(m.rowsDown == 1 ? " row down" : " rows down");
  }
}

// Two modes whose misdrawing is told in the same words.
bool sameWords(const ModeFact& a, const ModeFact& b) {
  // The BIOS's rows count only when drawnRows is set, because misdrawWords names them only then.
  // So 1Ah (rows 0) and 24h (rows 25) match: both start 3 rows down.
  return a.drawnRows == b.drawnRows && a.rowsDown == b.rowsDown &&
         (a.drawnRows == 0 || a.rows == b.rows);
}

// Two modes listed together: rows not known, and the same note.
bool listedTogether(const ModeFact& a, const ModeFact& b) {
  if (a.misdraws() || b.misdraws() || a.rows != 0 || b.rows != 0) return false;
  // Notes are compared by their characters, since equal string literals need not share an address.
  // Two null notes match; a null and a text do not.
  if (a.note == nullptr || b.note == nullptr) return a.note == b.note;
  for (int i = 0;; ++i) {
    if (a.note[i] != b.note[i]) return false;
    if (a.note[i] == '\0') return true;
  }
}

void modeNumber(Sink& out, std::uint8_t mode) {
  out.hex(mode, 2);
  out.put('h');
}

// Switches marked up as code; the page's words for its buttons and fields
// as they are.
void coded(Sink& out, const Markup& markup, engine::Target target, Audience audience) {
  // The page's words name buttons and fields, not something to type, so they get no code marks.
  const bool code = audience != Audience::Page;
  if (code) out.put(markup.code);
  putSwitches(out, target, audience);
  if (code) out.put(markup.endCode);
}

// The switches for a mode, in parentheses: "(/F:8)", "(`--format 8`,
// `/F:8`)".
void switchesOf(Sink& out, engine::Target target, Audience audience, const Markup& markup) {
  out.put(" (");
  // putSwitches gives only the host's spelling for Both, so each program's spelling is asked for
  // in turn.
  if (audience == Audience::Both) {
    coded(out, markup, target, Audience::Host);
    out.put(", ");
    coded(out, markup, target, Audience::Dos);
  } else {
    coded(out, markup, target, audience);
  }
  out.put(')');
}

// One entry of the modes a row shows right, from row.modes[i]: "54h = 132
// x 43 (/F:8)", or modes whose rows are not known, listed together; the
// index of the next.
std::size_t rightEntry(Sink& out, const DisplayRow& row, std::size_t i, Audience audience,
                       const Markup& markup) {
  // The index moves on before anything else, so each call takes at least one mode and the caller's
  // loop ends.
  const ModeFact& m = row.modes[i++];
  modeNumber(out, m.mode);
  if (m.last != 0) {
    out.put(" to ");
    modeNumber(out, m.last);
  }
  if (m.rows != 0) {
    out.put(" = 132 ");
    out.put(markup.times);
    out.put(' ');
    out.number(m.rows);
    switchesOf(out, {m.mode, m.rows}, audience, markup);
    if (m.note != nullptr) {
      out.put(", ");
      out.put(m.note);
    }
    return i;
  }
  // Neighbours with the same note share one entry. The Western Digital modes give "21h, 47h, 69h
  // (Western Digital; rows as TRELVAN /T lists them)". Only adjacent modes join, so their order in
  // the table matters.
  while (i < row.modes.size() && listedTogether(m, row.modes[i])) {
    out.put(", ");
    modeNumber(out, row.modes[i++].mode);
  }
  out.put(" (");
  if (m.note != nullptr) {
    out.put(m.note);
    out.put("; ");
  }
  out.put("rows as TRELVAN /T lists them)");
  return i;
}

// The modes a row shows right, each entry after `before` and ending with
// `after`; "none" when there are none.
void rightModes(Sink& out, const DisplayRow& row, Audience audience, const Markup& markup,
                const char* before, const char* after) {
  bool any = false;
  // The loop header does not advance i: the skip below does it for a misdrawing mode, rightEntry
  // for the others.
  for (std::size_t i = 0; i < row.modes.size();) {
    if (row.modes[i].misdraws()) {
      ++i;
      continue;
    }
    // `after` goes between entries only; a caller that wants it at the end puts it there itself.
    if (any) out.put(after);
    any = true;
    out.put(before);
    i = rightEntry(out, row, i, audience, markup);
  }
  if (!any) {
    out.put(before);
    out.put("none");
  }
}

// The modes a row misdraws, those told in the same words together; false
// when there are none.
bool misdrawnModes(Sink& out, const DisplayRow& row) {
  bool any = false;
  const std::size_t count = row.modes.size();
  for (std::size_t i = 0; i < count; ++i) {
    const ModeFact& m = row.modes[i];
    if (!m.misdraws()) continue;
    // A mode whose words an earlier one already used was named there, and must not open a second
    // entry.
    bool told = false;
    for (std::size_t j = 0; j < i; ++j) {
      if (row.modes[j].misdraws() && sameWords(row.modes[j], m)) told = true;
    }
    if (told) continue;
    out.put(any ? "; " : "misdraw: ");
    any = true;
    modeNumber(out, m.mode);
    for (std::size_t j = i + 1; j < count; ++j) {
      if (!row.modes[j].misdraws() || !sameWords(row.modes[j], m)) continue;
      out.put(" and ");
      modeNumber(out, row.modes[j].mode);
    }
    out.put(" (");
    misdrawWords(out, m);
    out.put(')');
  }
  return any;
}

}  // namespace

void knownWords(Sink& out, Known known) {
  switch (known) {
    case Known::Measured:
      out.put("measured here");
      break;
    case Known::FromCode:
      out.put("from its code, not measured here");
      break;
    case Known::FromListing:
      out.put("from their BIOS listings");
      break;
  }
}

void rowNames(Sink& out, const DisplayGroup& group, const DisplayRow& row, const Markup& markup) {
  // Without a setting the names are plain titles, not values to type: no code marks, and a comma,
  // as in "QEMU (std, cirrus, vmware)", separates nothing.
  const char* code = group.setting != nullptr ? markup.code : "";
  const char* endCode = group.setting != nullptr ? markup.endCode : "";
  out.put(code);
  bool first = true;
  for (const char* c = row.names; *c != '\0'; ++c) {
    // The code mark is closed before the comma and opened again after the spaces, so that each
    // machine type is marked alone. The first comma ends the first name, the one "as installed"
    // belongs to.
    if (*c == ',' && group.setting != nullptr) {
      out.put(endCode);
      if (first && row.installed) out.put(" (as installed)");
      first = false;
      out.put(',');
      while (c[1] == ' ') out.put(*++c);
      out.put(code);
      continue;
    }
    out.put(*c);
  }
  out.put(endCode);
  // Still to be said when no comma ended the first name, as for "svga_s3" alone.
  if (first && row.installed) out.put(" (as installed)");
  if (row.note != nullptr) {
    out.put(" (");
    out.put(row.note);
    out.put(')');
  }
}

void rowModes(Sink& out, const DisplayRow& row, Audience audience, const Markup& markup) {
  rightModes(out, row, audience, markup, "", "; ");
  // Gathered apart because the "; " before it is wanted only if some mode misdraws. The longest
  // text of the present tables takes 87 of the 160 characters; check the room here and in
  // displayTable when adding modes.
  TextBuffer<160> misdrawn;
  if (misdrawnModes(misdrawn, row)) {
    out.put("; ");
    out.put(misdrawn.data(), misdrawn.size());
  }
}

// Each Wrapper lives in a block of its own, so it is gone before the next one, or the closing
// line, writes to the same `out`. Keep the blocks.
void displayTable(Sink& out, Audience audience) {
  const Markup plain;
  for (const DisplayGroup& group : kDisplays) {
    {
      Wrapper heading(out, kLineWidth, 2);
      heading.put(group.name);
      if (group.setting != nullptr) {
        heading.put(", by ");
        heading.put(group.setting);
      }
      heading.put(" (");
      knownWords(heading, group.known);
      // A group told by `as` ends its heading with that text; its rows are empty, so the loop
      // below adds nothing.
      heading.put(group.as != nullptr ? "): " : "):\n");
      if (group.as != nullptr) {
        heading.put(group.as);
        heading.put('\n');
      }
    }
    for (const DisplayRow& row : group.rows) {
      {
        Wrapper names(out, kLineWidth, 4);
        names.put("  ");
        rowNames(names, group, row, plain);
        names.put(":\n");
      }
      {
        Wrapper modes(out, kLineWidth, 8);
        // The indent goes before each entry and a line end between them, which puts every entry on
        // its own line.
        rightModes(modes, row, audience, plain, "      ", "\n");
        modes.put('\n');
      }
      TextBuffer<160> misdrawn;
      if (misdrawnModes(misdrawn, row)) {
        Wrapper lines(out, kLineWidth, 8);
        lines.put("      ");
        lines.put(misdrawn.data(), misdrawn.size());
        lines.put('\n');
      }
    }
  }
  out.put("TRELVAN /T, run on the display itself, tells for sure what it shows.\n");
}

// The format must be 1 to kFormatCount: format - 1 is used as a shift count below. Format 2 has no
// advice, because DOSBox's Tseng row misdraws 22h, so it gives DOSBox-X with machine=svga_et4000
// and its note, then "Tseng ET3000/ET4000".
void formatShows(Sink& out, int format) {
  const engine::Target target = engine::targetOf(format);
  bool any = false;
  const auto next = [&] {
    if (any) out.put("; ");
    any = true;
  };
  for (const Advice& advice : kAdvice) {
    if ((advice.formats() >> (format - 1) & 1u) == 0) continue;
    next();
    out.put(advice.where);
  }
  // Without advice for it, each machine type that shows it.
  const bool advised = any;
  for (const DisplayGroup& group : kDisplays) {
    // This tests `advised`, not `any`, which turns true at the first machine type found and would
    // hide the rest. Groups without a setting have no machine type to name; the adapters among
    // them follow below.
    if (advised || group.setting == nullptr) continue;
    for (const DisplayRow& row : group.rows) {
      if (!row.shows(target)) continue;
      next();
      out.put(group.name);
      out.put(" with ");
      out.put(group.setting);
      // Only the first of the row's names is put, up to the comma: one setting is enough to try.
      for (const char* c = row.names; *c != '\0' && *c != ','; ++c) out.put(*c);
      if (row.note != nullptr) {
        out.put(" (");
        out.put(row.note);
        out.put(')');
      }
    }
  }
  // The adapters are listed whether or not there was advice.
  for (const DisplayRow& row : facts::kAdapters) {
    if (!row.shows(target)) continue;
    next();
    out.put(row.names);
  }
  if (!any) out.put("no display we know of (TRELVAN /T, run on one, tells)");
}

void nextStep(Sink& out, engine::Target target) {
  // The first advice that fits wins, so the order of kAdvice counts. Mode 55h with 25 rows gets
  // the step for displays as installed; 23h with 25 rows is not among their modes and gets the
  // svga_et4000 step.
  for (const Advice& advice : kAdvice) {
    if (advice.shows(target)) {
      out.put(advice.step);
      return;
    }
  }
  out.put("Start LOTUS 123 on a display that shows this mode (TRELVAN /T, run there, tells).");
}

}  // namespace core
