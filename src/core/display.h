// SPDX-License-Identifier: MIT
// What we know of the displays LOTUS 123 may run on: for each emulator's
// machine types and for the adapters of the time, the 132-column text
// modes that show right and those that misdraw (and how), and how each was
// learnt. The advice every program gives (--help, TRELVAN /?, the page)
// and the table every document carries are rendered from these tables;
// TRELVAN /T, run on the display itself, is the way to know for sure.
//
// Constant tables and render functions into a Sink, lines within 79
// columns. The short advice is a template over its output, so that
// TRELVAN.EXE carries it as a text made while it is compiled (see
// core/constant_text.h).
#ifndef TRELVAN_CORE_DISPLAY_H_
#define TRELVAN_CORE_DISPLAY_H_

#include <cstdint>
#include <span>

#include "core/sink.h"
#include "engine/patch.h"

namespace core {

// How the facts of a group were learnt.
enum class Known : std::uint8_t {
  Measured,     // each mode set and its screen looked at, here
  FromCode,     // read from the emulator's source, not measured here
  FromListing,  // from the adapter BIOS's list of its modes
};

// One 132-column text mode of a display, or a run of them (`last`).
struct ModeFact {
  std::uint8_t mode;
  std::uint8_t rows = 0;       // as the BIOS sets them; 0 where not known
  std::uint8_t last = 0;       // the last mode of a run listed together
  std::uint8_t drawnRows = 0;  // misdraws: the rows drawn, not the BIOS's
  std::uint8_t rowsDown = 0;   // misdraws: how many rows down it starts
  const char* note = nullptr;  // said after it: "from 0.78"

  constexpr bool misdraws() const { return drawnRows != 0 || rowsDown != 0; }
  // Shows `target` right: that mode, those rows, drawn as the BIOS says.
  constexpr bool shows(engine::Target target) const {
    return !misdraws() && last == 0 && mode == target.mode && rows == target.rows;
  }
};

// A machine type of an emulator (or several that behave alike), or an
// adapter, with its modes; no modes: it has no 132-column text mode.
struct DisplayRow {
  const char* names;  // "svga_et4000, svga_et3000", "Tseng ET3000/ET4000"
  bool installed;     // the first name is the emulator's as installed
  const char* note;   // said after the names: "runs as svga_paradise"
  std::span<const ModeFact> modes;

  constexpr bool shows(engine::Target target) const {
    for (const ModeFact& m : modes) {
      if (m.shows(target)) return true;
    }
    return false;
  }
};

// An emulator, or the adapters, and how its facts were learnt.
struct DisplayGroup {
  const char* name;     // "DOSBox 0.74"
  const char* setting;  // what the rows' names are of: "machine=", or null
  Known known;
  const char* as;  // instead of rows: "as DOSBox SVN"
  std::span<const DisplayRow> rows;
};

namespace facts {

inline constexpr ModeFact kS3[] = {{.mode = 0x54, .rows = 43}, {.mode = 0x55, .rows = 25}};
inline constexpr ModeFact kParadise[] = {{.mode = 0x54, .rows = 43},
                                         {.mode = 0x55, .rows = 25},
                                         {.mode = 0x56, .rows = 43},
                                         {.mode = 0x57, .rows = 25}};
// DOSBox's Tseng BIOS: what its modes 18h to 1Ah and 22h to 24h draw.
inline constexpr ModeFact kTsengDosbox[] = {
    {.mode = 0x19, .rows = 25},
    {.mode = 0x23, .rows = 25},
    {.mode = 0x18, .rows = 86, .drawnRows = 88},
    {.mode = 0x22, .rows = 86, .drawnRows = 88},
    {.mode = 0x1A, .rowsDown = 3},
    {.mode = 0x24, .rows = 25, .rowsDown = 3},
};
inline constexpr ModeFact kS3Staging[] = {{.mode = 0x54, .rows = 43},
                                          {.mode = 0x55, .rows = 25},
                                          {.mode = 0x64, .rows = 60, .note = "from 0.78"}};
inline constexpr ModeFact kS3X[] = {
    {.mode = 0x54, .rows = 43}, {.mode = 0x55, .rows = 25}, {.mode = 0x64, .rows = 60}};
inline constexpr ModeFact kTseng[] = {
    {.mode = 0x22, .rows = 44}, {.mode = 0x23, .rows = 25}, {.mode = 0x24, .rows = 28}};

inline constexpr DisplayRow kDosbox[] = {
    {"svga_s3, vesa_nolfb, vesa_oldvbe, vgaonly", true, nullptr, kS3},
    {"svga_paradise", false, nullptr, kParadise},
    {"svga_et4000, svga_et3000", false, nullptr, kTsengDosbox},
    {"hercules, cga, tandy, pcjr, ega", false, nullptr, {}},
};
inline constexpr DisplayRow kStaging[] = {
    {"svga_s3", true, nullptr, kS3Staging},
    {"vgaonly", false, "runs as svga_paradise", kParadise},
    {"svga_et4000, svga_et3000", false, "as in DOSBox 0.74", kTsengDosbox},
};
inline constexpr DisplayRow kDosboxX[] = {
    {"svga_s3", true, nullptr, kS3X},
    {"svga_et4000, svga_et3000", false, "since 2025.12.01", kTseng},
    {"vgaonly", false, "since 2024.12.04", {}},
};
inline constexpr DisplayRow kOthers[] = {
    {"QEMU (std, cirrus, vmware)", false, nullptr, {}},
    {"Bochs", false, nullptr, {}},
    {"js-dos's DOSBox and DOSBox-X (WebAssembly)", false, nullptr, {}},
};

inline constexpr ModeFact kParadiseWd[] = {
    {.mode = 0x54, .rows = 43},
    {.mode = 0x55, .rows = 25},
    {.mode = 0x21, .note = "Western Digital"},
    {.mode = 0x47, .note = "Western Digital"},
    {.mode = 0x69, .note = "Western Digital"},
};
inline constexpr ModeFact kCirrus[] = {
    {.mode = 0x14, .rows = 25}, {.mode = 0x55, .rows = 25}, {.mode = 0x54, .rows = 43}};
inline constexpr ModeFact kTrident[] = {{.mode = 0x53, .last = 0x5A}};
inline constexpr ModeFact kAti[] = {{.mode = 0x23, .rows = 25}, {.mode = 0x33, .rows = 44}};
inline constexpr ModeFact kOak[] = {{.mode = 0x50, .rows = 25}, {.mode = 0x51, .rows = 43}};
inline constexpr ModeFact kVideo7[] = {
    {.mode = 0x41, .rows = 25}, {.mode = 0x42, .rows = 43}, {.mode = 0x45, .rows = 28}};
inline constexpr ModeFact kGenoa[] = {{.mode = 0x60, .last = 0x64}};

inline constexpr DisplayRow kAdapters[] = {
    {"Tseng ET3000/ET4000", false, nullptr, kTseng},
    {"Paradise and Western Digital", false, nullptr, kParadiseWd},
    {"Cirrus", false, nullptr, kCirrus},
    {"Trident", false, nullptr, kTrident},
    {"ATI", false, nullptr, kAti},
    {"Oak", false, nullptr, kOak},
    {"Video7", false, nullptr, kVideo7},
    {"Genoa", false, nullptr, kGenoa},
    {"S3", false, nullptr, kS3},
};

}  // namespace facts

inline constexpr DisplayGroup kDisplays[] = {
    {"DOSBox 0.74", "machine=", Known::Measured, nullptr, facts::kDosbox},
    {"DOSBox Staging", "machine=", Known::FromCode, nullptr, facts::kStaging},
    {"DOSBox-X", "machine=", Known::FromCode, nullptr, facts::kDosboxX},
    {"DOSBox Pure", nullptr, Known::FromCode, "as DOSBox SVN", {}},
    {"Other emulators", nullptr, Known::Measured, nullptr, facts::kOthers},
    {"Real adapters", nullptr, Known::FromListing, nullptr, facts::kAdapters},
};

// What to choose where: the formats that every one of `rests` shows right.
struct Advice {
  const char* where;  // "DOSBox with machine=svga_et4000"
  const char* step;   // what to do once 123.SET is converted for it
  const DisplayRow* rests[3];

  // Every one of `rests` shows `target` right.
  constexpr bool shows(engine::Target target) const {
    for (const DisplayRow* row : rests) {
      if (row != nullptr && !row->shows(target)) return false;
    }
    return true;
  }

  // The formats advised, bit f - 1 for format f.
  constexpr unsigned formats() const {
    unsigned bits = 0;
    for (int f = 1; f <= engine::kFormatCount; ++f) {
      if (shows(engine::targetOf(f))) bits |= 1u << (f - 1);
    }
    return bits;
  }
};

inline constexpr Advice kAdvice[] = {
    {"DOSBox, DOSBox Staging and DOSBox-X as installed",
     "Start DOSBox, as installed (or DOSBox Staging or DOSBox-X), and LOTUS 123: it shows "
     "this format with no change to its configuration.",
     {&facts::kDosbox[0], &facts::kStaging[0], &facts::kDosboxX[0]}},
    {"DOSBox with machine=svga_et4000",
     "Set machine=svga_et4000 in the [dosbox] section of DOSBox's configuration, then start "
     "DOSBox and LOTUS 123.",
     {&facts::kDosbox[2], &facts::kStaging[2], nullptr}},
};

// Whom a text is spelled for: the host program's options, the same with the
// Windows zip's launchers, TRELVAN.EXE's switches, both programs', or the
// page's buttons and fields.
enum class Audience : std::uint8_t { Host, Windows, Dos, Both, Page };

// The switches that convert for `target`, in one program's spelling:
// "--format 7" or "/F:7" where it is a format's, "--mode=64 --rows=60" or
// "/M:64 /R:60" otherwise; on Windows, formats beyond the menu add their
// launcher ("--format 7, or double-click trelvan-format7.cmd"). Both gives
// the host's. The page: "format 7", or "mode 64, rows 60".
template <class Out>
constexpr void putSwitches(Out& out, engine::Target target, Audience audience) {
  const int format = engine::formatOf(target);
  if (audience == Audience::Dos) {
    if (format != 0) {
      out.put("/F:");
      out.number(static_cast<unsigned long>(format));
      return;
    }
    out.put("/M:");
    out.hex(target.mode, 2);
    out.put(" /R:");
    out.number(target.rows);
    return;
  }
  if (audience == Audience::Page) {
    if (format != 0) {
      out.put("format ");
      out.number(static_cast<unsigned long>(format));
      return;
    }
    out.put("mode ");
    out.hex(target.mode, 2);
    out.put(", rows ");
    out.number(target.rows);
    return;
  }
  if (format != 0) {
    out.put("--format ");
    out.number(static_cast<unsigned long>(format));
    if (audience == Audience::Windows && format > engine::kMenuFormatCount) {
      out.put(", or double-click trelvan-format");
      out.number(static_cast<unsigned long>(format));
      out.put(".cmd");
    }
    return;
  }
  out.put("--mode=");
  out.hex(target.mode, 2);
  out.put(" --rows=");
  out.number(target.rows);
}

// A set of formats (bit f - 1 for format f) as advice: "format 1", "format 7
// (/F:7) or 8 (/F:8)": each beyond the menu with the way to reach it; on the
// page, "format 7 or 8, with their buttons".
template <class Out>
constexpr void putFormats(Out& out, unsigned formats, Audience audience) {
  int left = 0;
  for (unsigned bits = formats; bits != 0; bits &= bits - 1) ++left;
  out.put("format ");
  int beyond = 0;
  for (int f = 1; f <= engine::kFormatCount; ++f) {
    if ((formats >> (f - 1) & 1u) == 0) continue;
    out.number(static_cast<unsigned long>(f));
    if (f > engine::kMenuFormatCount) {
      ++beyond;
      if (audience != Audience::Page) {
        out.put(" (");
        putSwitches(out, engine::targetOf(f), audience);
        out.put(')');
      }
    }
    --left;
    if (left > 1) out.put(", ");
    if (left == 1) out.put(" or ");
  }
  if (beyond != 0 && audience == Audience::Page) {
    out.put(beyond > 1 ? ", with their buttons" : ", with its button");
  }
}

// The short advice: for each of kAdvice, `indent`, "where: formats" and
// "\n".
template <class Out>
constexpr void adviceLines(Out& out, Audience audience, const char* indent) {
  for (const Advice& advice : kAdvice) {
    out.put(indent);
    out.put(advice.where);
    out.put(": ");
    putFormats(out, advice.formats(), audience);
    out.put('\n');
  }
}

// The formats the menu does not offer: "7 = SVGA 132 x 25 (mode 55h), 8 =
// SVGA 132 x 43 (mode 54h)".
template <class Out>
constexpr void beyondMenu(Out& out) {
  for (int f = engine::kMenuFormatCount + 1; f <= engine::kFormatCount; ++f) {
    const engine::ScreenFormat& format = engine::kFormats[f - 1];
    if (f > engine::kMenuFormatCount + 1) out.put(", ");
    out.number(static_cast<unsigned long>(f));
    out.put(" = ");
    out.put(format.adapter);
    out.put(' ');
    out.number(static_cast<unsigned long>(format.columns));
    out.put(" x ");
    out.number(static_cast<unsigned long>(format.rows));
    out.put(" (mode ");
    out.hex(format.mode, 2);
    out.put("h)");
  }
}

// How a document marks up what the table says: around a switch or a
// machine type's name ("`" and "`"), and the sign of "132 x 43".
struct Markup {
  const char* code = "";
  const char* endCode = "";
  const char* times = "x";
};

// Where a row's facts come from, in words: measured here, read from the
// emulator's code, or from the adapters' BIOS listings.
void knownWords(Sink& out, Known known);
// A row's names as a heading: "svga_s3 (as installed), vesa_nolfb", each
// machine type marked up as code, then the row's note.
void rowNames(Sink& out, const DisplayGroup& group, const DisplayRow& row, const Markup& markup);
// What a row shows: "54h = 132 x 43 (/F:8); 55h = 132 x 25 (/F:7)", or
// "none"; then the modes that misdraw and how: "misdraw: 18h, 22h (88 rows
// where the BIOS says 86); 1Ah, 24h (starts 3 rows down)".
void rowModes(Sink& out, const DisplayRow& row, Audience audience, const Markup& markup);

// The whole table as plain text, lines within 79 columns, for `audience`.
void displayTable(Sink& out, Audience audience);

// Where a format's mode shows right, for the page's button: the advice that
// names it, or else each machine type that shows it; then the adapters; or
// that no display we know of does.
void formatShows(Sink& out, int format);
// What to do in the emulator once 123.SET is converted for `target`, a
// format's or a mode by number: the step of the advice whose displays all
// show it, or to find out with TRELVAN /T.
void nextStep(Sink& out, engine::Target target);

}  // namespace core

#endif  // TRELVAN_CORE_DISPLAY_H_
