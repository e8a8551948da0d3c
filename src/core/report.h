// SPDX-License-Identifier: MIT
// The reports that every program prints, and the words of the outcomes and
// failures they share: what a preview would change, what a file holds, why
// nothing was converted or turned back. Pure functions of the bytes and the
// engine's results, rendered into the caller's Sink; lines end in "\n",
// which a DOS front end writes as CR LF.
#ifndef TRELVAN_CORE_REPORT_H_
#define TRELVAN_CORE_REPORT_H_

#include <cstdint>

#include "core/sink.h"
#include "core/wrap.h"
#include "engine/patch.h"
#include "engine/survey.h"

namespace core {

// The columns that the lines of checkReport and changeReport fit: the
// screen's, kLineWidth, unless a program with a narrower box (the page)
// sets fewer, 10 at least. TRELVAN.EXE, which has only the screen and a
// limit to its size, has it fixed.
#ifdef TRELVAN_SCREEN_COLUMNS_ONLY
inline constexpr std::size_t reportColumns = kLineWidth;
#else
extern std::size_t reportColumns;
#endif

// "format 2 (VGA/EGA, 132 columns by 44 rows, mode 22h)".
void formatName(Sink& out, int format);
// A target's name: formatName for a format's (with `full`, else "format
// 2"), otherwise "mode 5Ah, 132 columns by 30 rows" ("mode 5Ah, 30 rows").
void targetName(Sink& out, engine::Target target, bool full);
// What converted places tell of their target: its name when they tell it
// all, or "one of formats 1, 5, 7", "mode 5Ah, 132 columns", "132 columns
// by 30 rows".
void fitName(Sink& out, const engine::Fit& fit, bool full);
// "2, 4" for a bit set of formats (bit f - 1 for format f).
void formatList(Sink& out, unsigned formats);
// The names of a set of places (bit k for slot k), "a, b, c".
void placeList(Sink& out, unsigned places);

// The menu's words for a format: "2. VGA/EGA 132 columns * 44 rows (mode 22
// hex)", as the menu text shows them after its indent.
void menuLine(Sink& out, int format);

// A conversion, turning back what one target converted, or turning back a
// mixed file place by place.
enum class Change { Convert, Undo, UndoPlaces };

// The preview: for each place the run looked for, where it wrote and the
// bytes there before and after, the changed ones marked in colour or with
// carets. `image` is as the run left it.
// `what` is the target converted to, or what the places turned back were
// converted for. Narrower than kLineWidth (reportColumns), its lines
// break at spaces and a place's bytes go in rows of as many as fit.
void changeReport(Sink& out, const char* shown, Change change, const engine::Fit& what,
                  engine::ConstImage image, const engine::PatchReport& report, bool colour);

// What --check says: each place's state, then one verdict line, then a
// note on a file left by a stopped run when there is one.
struct CheckFacts {
  engine::Survey survey;
  bool empty = false;               // the file has no bytes at all
  const char* noteAbout = nullptr;  // the file the note names
  const char* note = nullptr;
  bool verdictApart = false;  // the verdict line is shown on its own (verdictLine)
};
// Narrower than kLineWidth (reportColumns), a state that would not fit
// beside its place's name goes on the lines under it.
void checkReport(Sink& out, const char* shown, const CheckFacts& facts);
// The verdict line alone, "123.SET: ready to convert", without its "\n".
void verdictLine(Sink& out, const char* shown, const CheckFacts& facts);

// Why converting was refused or changed nothing, in the words that send the
// user the right way: a file with converted places is never converted
// again. `undoAdvice` says how this program turns a converted file back.
void nothingToConvert(Sink& out, bool empty, const engine::Assessment& assessment,
                      const char* undoAdvice);

// The warning about places the drivers lack, which stayed as they were.
void missingWarning(Sink& out, unsigned missing);

// Why turning back was refused (choice.turned false); `program` is the
// program's name as its words spell it.
void undoRefusal(Sink& out, const engine::UndoChoice& choice, const char* program);

// The line that says a file was turned back, and from what.
void turnedBack(Sink& out, const char* shown, const engine::UndoChoice& choice);

// What a VGA's CRT controller draws of a text mode, from its registers 0
// to 16h as they were read once the mode was set (drawnBy).
struct Drawn {
  // Characters in a row: the horizontal display end's, or where that is
  // 132, how far apart the offset register puts the rows.
  std::uint16_t columns;
  // Whole character rows in the vertical display end, less those that the
  // vertical blanking covers at the top.
  std::uint16_t rows;
  // The rows not shown above the first one that is, by the start address,
  // the preset row scan or the blanking; 0 when row 0 is at the top.
  std::uint16_t down;
};
Drawn drawnBy(const std::uint8_t* crtc);

// What TRELVAN /T saw of one video mode once the BIOS was asked to set it.
struct ModeSeen {
  std::uint8_t mode;
  bool set;               // function 0Fh reports this mode now
  std::uint16_t columns;  // as the BIOS data area has them
  std::uint16_t rows;
  // Where a VGA answers: its graphics controller shows text at B800h, and
  // what its CRT controller draws.
  bool text;
  Drawn drawn;
};

// /T's report on modes[0, count), each mode from 14h on in order (every
// format's among them): each format's line, yes or no; the 132-column text
// modes the display shows, each with the switch that converts for it;
// those the BIOS sets with 132 columns that the VGA draws otherwise, with
// what it draws; and which to choose. `vga` says whether a VGA answered;
// where none did, the BIOS's figures are taken as they are.
void displayReport(Sink& out, const ModeSeen* modes, int count, bool vga);

// Why a disk without room for the new file is refused.
void noRoom(Sink& out, unsigned long needed, unsigned long available);

}  // namespace core

#endif  // TRELVAN_CORE_REPORT_H_
