// SPDX-License-Identifier: MIT
// Reading an image back: which of the eleven places hold their 80-column
// form and which a converted one, which format a converted image was made
// for, and turning a converted image back. Like the engine, it allocates
// nothing.
#ifndef TRELVAN_ENGINE_SURVEY_H_
#define TRELVAN_ENGINE_SURVEY_H_

#include "engine/patch.h"

namespace patch {

struct SlotSurvey {
  // Where the slot's 80-column pattern occurs first, or kNotFound.
  std::int32_t original;
  // Per format, where that format's replacement occurs first; kNotFound also
  // where the format leaves the place as it was (slot 5 outside format 5).
  std::int32_t converted[kFormatCount];
};

struct Survey {
  SlotSurvey slot[kSlotCount];
};

Survey surveyImage(ConstImage image);

// The formats whose own bytes appear at a place that only that format
// writes (the mode switch, the mode tables, the format-5 mode load), as a
// bit set: bit f - 1 for format f.
unsigned formatsEvidenced(const Survey& survey);

// The formats that could have written every converted place found: each
// writes there the bytes found, and at least one of them is a place it
// changes. Where the places that tell formats apart are missing, several
// fit.
unsigned formatsConsistent(const Survey& survey);

// The one format in such a bit set, or 0 when it holds none or several.
int onlyFormatIn(unsigned formats);

enum class Verdict { Ready, Converted, Mixed, NoDrivers };

struct Assessment {
  Verdict verdict;
  int format;        // with Converted: 1 to 6, or 0 when several fit
  unsigned formats;  // with Converted: the formats that fit
  // The places the drivers must hold that are in neither form (bit k for
  // slot k, as missingPlaces).
  unsigned missing;
};

// One word on the whole image, from its survey.
Assessment assess(const Survey& survey);

// Turns an image converted to `format` back into the 80-column drivers:
// slots 10 down to 1 each put the pattern back at the first place holding
// that format's replacement (slot 5 only in format 5; slot 11 never), and
// skip a place that is not there. Reports, per slot, where it wrote.
PatchReport undoPatchSet(Image image, int format);

// How turning an image back went.
struct UndoChoice {
  int format;          // the format it was turned back from; 0 when it was not
  unsigned fits;       // formatsConsistent: 0 when no converted place was found
  unsigned evidenced;  // formatsEvidenced, for naming the formats when none fits
  PatchReport report;  // with a format: what turning back did
};

// Turns `image` back with undoPatchSet when every format that fits its
// converted places gives the same bytes (then any of them will do, and the
// lowest is named); otherwise leaves it as it was. Needs no second image.
UndoChoice undoImage(Image image);

}  // namespace patch

#endif  // TRELVAN_ENGINE_SURVEY_H_
