// SPDX-License-Identifier: MIT
// Reading an image back: which of the eleven places hold their 80-column
// form and which a converted one, what mode and rows the converted places
// were made for, and turning a converted image back. A converted place is
// known by its slot's replacement with any mode and rows a target may
// have, so a file converted for a mode by number is read back as well as
// one converted to a format. Like the engine, it allocates nothing.
#ifndef TRELVAN_ENGINE_SURVEY_H_
#define TRELVAN_ENGINE_SURVEY_H_

#include "engine/patch.h"

namespace engine {

// What converted places say of the target they were made for: its mode
// and its rows where some place tells them (-1 where none does).
struct Fit {
  std::int16_t mode = -1;
  std::int16_t rows = -1;
  bool known() const { return mode >= 0 && rows >= 0; }
  Target target() const {
    return {static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(rows)};
  }
};

// A place in a converted form.
struct Converted {
  std::int32_t at = kNotFound;
  Fit says;  // what the bytes there tell
};

struct SlotSurvey {
  // Where the slot's 80-column pattern occurs first, or kNotFound.
  std::int32_t original;
  // The first place in a converted form, and whether a later one says
  // another mode or rows.
  Converted converted;
  bool disagrees;
};

struct Survey {
  SlotSurvey slot[kSlotCount];
};

Survey surveyImage(ConstImage image);

// The formats (bit f - 1 for format f) whose target fits what is known.
unsigned formatsFitting(const Fit& fit);

// The one format in such a bit set, or 0 when it holds none or several.
int onlyFormatIn(unsigned formats);

enum class Verdict { Ready, Converted, Mixed, NoDrivers };

struct Assessment {
  Verdict verdict;
  // With Converted: what the converted places tell together.
  Fit fit;
  // Some place holds a converted form (Converted, and most Mixed files).
  bool anyConverted;
  // The places the drivers must hold that are in neither form (bit k for
  // slot k, as missingPlaces).
  unsigned missing;
};

// One word on the whole image, from its survey.
Assessment assess(const Survey& survey);

// How turning an image back went.
struct UndoChoice {
  bool turned = false;        // some place was turned back
  bool placeByPlace = false;  // the file was mixed: each place was turned back on its own
  Fit fit;                    // otherwise: what it had been converted for
  unsigned places = 0;        // the places turned back (bit k for slot k)
  PatchReport report{};       // what turning back did
};

// Turns `image` back into the 80-column drivers: slots 10 down to 1 each
// put their pattern back at the first place in a converted form (slot 11
// never). A file converted for one target is turned back for it; a mixed
// one place by place, wherever a place's 80-column bytes are certain (not
// where format 5's second mode switch may as well be the drivers' own
// constant form). Leaves a file without converted places as it was.
UndoChoice undoImage(Image image);

}  // namespace engine

#endif  // TRELVAN_ENGINE_SURVEY_H_
