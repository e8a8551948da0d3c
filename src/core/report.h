// SPDX-License-Identifier: MIT
// The reports that every program prints, and the words of the outcomes and
// failures they share: what a preview would change, what a file holds, why
// nothing was converted or turned back. Pure functions of the bytes and the
// engine's results, rendered into the caller's Sink; lines end in "\n",
// which a DOS front end writes as CR LF.
#ifndef TRELVAN_CORE_REPORT_H_
#define TRELVAN_CORE_REPORT_H_

#include "core/sink.h"
#include "engine/patch.h"
#include "engine/survey.h"

namespace core {

// "format 2 (VGA/EGA, 132 columns by 44 rows, mode 22h)".
void formatName(Sink& out, int format);
// "2, 4" for a bit set of formats (bit f - 1 for format f).
void formatList(Sink& out, unsigned formats);
// The names of a set of places (bit k for slot k), "a, b, c".
void placeList(Sink& out, unsigned places);

// The menu's words for a format: "2. VGA/EGA 132 columns * 44 rows (mode 22
// hex)", as the menu text shows them after its indent.
void menuLine(Sink& out, int format);

enum class Change { Convert, Undo };

// The preview: for each place the run looked for, where it wrote and the
// bytes there before and after, the changed ones marked in colour or with
// carets. `image` is as the run left it.
void changeReport(Sink& out, const char* shown, Change change, int format, patch::ConstImage image,
                  const patch::PatchReport& report, bool colour);

// What --check says: each place's state, then one verdict line, then a
// note on a file left by a stopped run when there is one.
struct CheckFacts {
  patch::Survey survey;
  bool empty = false;               // the file has no bytes at all
  const char* noteAbout = nullptr;  // the file the note names
  const char* note = nullptr;
};
void checkReport(Sink& out, const char* shown, const CheckFacts& facts);
// The verdict line alone, "123.SET: ready to convert", without its "\n".
void verdictLine(Sink& out, const char* shown, const CheckFacts& facts);

// The note on a host's lock file left over.
inline constexpr char kLockLeftNote[] =
    "lock file left over: another trelvan is converting, or one was stopped before it "
    "finished; if none is running, delete it before converting";

// Why converting changed nothing, in the words that send the user the right
// way. `undoAdvice` says how this program turns a converted file back.
void nothingToConvert(Sink& out, bool empty, const patch::Assessment& assessment,
                      const char* undoAdvice);

// The warning about places the drivers lack, which stayed as they were.
void missingWarning(Sink& out, unsigned missing);

// Why turning back was refused (choice.format == 0).
void undoRefusal(Sink& out, const patch::UndoChoice& choice);

// The line that says a file was turned back.
void turnedBack(Sink& out, const char* shown, int format);

// Why a disk without room for the new file is refused.
void noRoom(Sink& out, unsigned long needed, unsigned long available);

}  // namespace core

#endif  // TRELVAN_CORE_REPORT_H_
