/*
 * Checks the report texts against sample images built in memory, with no file read or written. The
 * change test keeps an untouched copy, patches the other in place and passes both with the patch
 * result to changeReport, once plain and once in colour. The verdict test surveys each image,
 * wraps the survey in CheckFacts and looks for the expected line in what checkReport returns. The
 * expected strings are exact wording and spacing, so a change in the reports' layout has to be
 * made here too.
 */
#include "app/report.h"

#include <gtest/gtest.h>

#include <vector>

#include "images.h"

namespace {

using testing_images::Bytes;

// The length is given as kImageSize, not taken from the image, so an image passed here must hold
// at least that many bytes.
patch::ConstImage view(const Bytes& image) {
  return patch::ConstImage(image.data(), patch::kImageSize);
}

TEST(Report, NamesAndLists) {
  EXPECT_EQ(app::formatName(2), "format 2 (VGA/EGA, 132 columns by 44 rows, mode 22h)");
  EXPECT_EQ(app::formatName(6), "format 6 (Mono, 132 columns by 28 rows, mode 51h)");
  EXPECT_EQ(app::formatList(0b101010), "2, 4, 6");
  // Bits 1 and 6 give the same two names that spoiling slots 2 and 7 gives below: bit k is the
  // place numbered k + 1 there.
  EXPECT_EQ(app::placeList(0b1000010), "first mode switch, row width");
}

TEST(Report, ChangeReportShowsEachPlaceBeforeAndAfter) {
  const Bytes before = testing_images::sampleImage();
  Bytes after = before;
  const patch::PatchReport report =
      patch::applyPatchSet(patch::Image(after.data(), patch::kImageSize), 2);
  for (const bool colour : {false, true}) {
    SCOPED_TRACE(colour);
    const std::string out =
        app::changeReport("123.SET", "converting", view(before), view(after), report, 11, colour);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(out.rfind("123.SET: converting\n", 0), 0u);
    // Slot 1: the columns and rows change, the rest stays.
    EXPECT_NE(out.find(" 1 screen-size record           at 0x00400\n"
                       "      80 80 00 00 00 78 78 78 78 00 00 50 00 19 00 0F\n"),
              std::string::npos)
        << out;
    // A byte takes three columns after an indent of six, so 50h (byte 11) and 19h (byte 13) stand
    // six columns apart, as the caret pairs do. 84h is the new 132 columns.
    EXPECT_NE(
        out.find(colour ? "\033[1;31m84\033[0m" : "                                  ^^    ^^"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find(" 5 second mode switch           at 0x02800, left as it is\n"),
              std::string::npos);
    EXPECT_NE(out.find("11 constant mode 50h switch     not found\n"), std::string::npos);
    // Of the 11 slots, one is left as it is and one is not found, which leaves 9.
    EXPECT_NE(out.find("9 places would change; nothing written\n"), std::string::npos);
  }
}

TEST(Report, CheckVerdicts) {
  struct Case {
    const char* name;
    Bytes image;
    bool empty;
    bool lock;
    std::string verdict;
  };
  Bytes partial = testing_images::sampleImage();
  for (int slot : {2, 7}) partial[testing_images::placeOf(slot)] = 'z';
  const Bytes converted = [] {
    Bytes b = testing_images::sampleImage();
    patch::applyPatchSet(patch::Image(b.data(), patch::kImageSize), 3);
    return b;
  }();
  const Case cases[] = {
      {"ready", testing_images::sampleImage(), false, false, "123.SET: ready to convert\n"},
      {"incomplete", partial, false, false,
       "123.SET: incomplete: these places were not found: first mode switch, row width; the "
       "others can be converted\n"},
      {"converted", converted, false, false,
       "123.SET: converted to format 3 (VGA/EGA, 132 columns by 28 rows, mode 24h)\n"},
      {"empty", Bytes(patch::kImageSize, 0), true, false, "123.SET: empty: it holds no drivers\n"},
      {"lock left over", testing_images::sampleImage(), false, true,
       "123.SET: ready to convert\n123.SET.lock: lock file left over"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::CheckFacts facts;
    facts.survey = patch::surveyImage(view(c.image));
    // The view spans kImageSize bytes even for the empty case, so emptiness has to come from this
    // flag.
    facts.empty = c.empty;
    facts.lockLeft = c.lock;
    // Set in every case, so that lockLeft alone decides whether the lock line appears.
    facts.lockShown = "123.SET.lock";
    const std::string out = app::checkReport("123.SET", facts);
    EXPECT_NE(out.find(c.verdict), std::string::npos) << out;
    EXPECT_EQ(out.find("lock file left over") != std::string::npos, c.lock);
  }
}

}  // namespace
