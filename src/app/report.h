// The reports that trelvan prints: what a dry run would change, and what
// --check finds. Pure functions of the bytes and the engine's results.
#ifndef TRELVAN_APP_REPORT_H_
#define TRELVAN_APP_REPORT_H_

#include <string>

#include "patch/patch.h"
#include "patch/survey.h"

namespace app {

// "format 2 (VGA/EGA, 132 columns by 44 rows, mode 22h)".
std::string formatName(int format);
// "2, 4" for a bit set of formats (bit f - 1 for format f).
std::string formatList(unsigned formats);
// The names of a set of places (bit k for slot k), "a, b, c".
std::string placeList(unsigned places);

// Place by place (slots 1 to `slots`): where the run wrote and the bytes
// there before and after, the changed ones marked in colour or with carets.
std::string changeReport(const std::string& shown, const std::string& title,
                         patch::ConstImage before, patch::ConstImage after,
                         const patch::PatchReport& report, int slots, bool colour);

// What --check says: each place's state, then one verdict line.
struct CheckFacts {
  patch::Survey survey;
  bool empty = false;     // the file has no bytes at all
  bool lockLeft = false;  // a lock file lies beside it
  std::string lockShown;  // its name, when it does
};
std::string checkReport(const std::string& shown, const CheckFacts& facts);

}  // namespace app

#endif  // TRELVAN_APP_REPORT_H_
