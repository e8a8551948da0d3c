// SPDX-License-Identifier: MIT
#include "core/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/dialogue.h"
#include "samples/images.h"
#include "text/string_sink.h"

namespace {

using samples::Bytes;
using text::rendered;

engine::ConstImage view(const Bytes& image) {
  return engine::ConstImage(image.data(), engine::kImageSize);
}

TEST(Report, NamesAndLists) {
  EXPECT_EQ(rendered([](core::Sink& out) { core::formatName(out, 2); }),
            "format 2 (VGA/EGA, 132 columns by 44 rows, mode 22h)");
  EXPECT_EQ(rendered([](core::Sink& out) { core::formatName(out, 6); }),
            "format 6 (Mono, 132 columns by 28 rows, mode 51h)");
  EXPECT_EQ(rendered([](core::Sink& out) { core::formatList(out, 0b101010); }), "2, 4, 6");
  // Bits count from 0 and the places' numbers from 1: bits 1 and 6 are places 2 and 7, the same
  // two that CheckVerdicts spoils for its incomplete file.
  EXPECT_EQ(rendered([](core::Sink& out) { core::placeList(out, 0b1000010); }),
            "first mode switch, row width");
}

// Keeps the menu's fixed text and menuLine from drifting apart. menuLine gives neither the
// three-space indent nor the line end, so both are added here, the latter in the menu's own order,
// "\n\r".
TEST(Report, MenuLinesAreTheMenuTextsWords) {
  std::string lines;
  for (int f = 1; f <= engine::kMenuFormatCount; ++f) {
    lines += "   " + rendered([&](core::Sink& out) { core::menuLine(out, f); }) + "\n\r";
  }
  const std::string menu(core::kMenuText, core::shownLength(core::kMenuText));
  EXPECT_EQ(menu.substr(menu.find("\n\r") + 2), lines);
}

TEST(Report, ChangeReportShowsEachPlaceBeforeAndAfter) {
  Bytes after = samples::sampleImage();
  // applyPatchSet writes into `after`, and its report with those bytes is enough to recover the
  // old ones, so one run serves both passes of the loop.
  const engine::PatchReport report =
      engine::applyPatchSet(engine::Image(after.data(), engine::kImageSize), 2);
  for (const bool colour : {false, true}) {
    SCOPED_TRACE(colour);
    const std::string out = rendered([&](core::Sink& sink) {
      core::changeReport(sink, "123.SET", core::Change::Convert, engine::Fit{0x22, 44}, view(after),
                         report, colour);
    });
    EXPECT_EQ(out.rfind("123.SET: converting to format 2 (VGA/EGA, 132 columns by 44 rows, "
                        "mode 22h)\n",
                        0),
              0u);
    // Slot 1: the columns and rows change, the rest stays.
    EXPECT_NE(out.find(" 1 screen-size record           at 0x00400\n"
                       "      80 80 00 00 00 78 78 78 78 00 00 50 00 19 00 0F\n"),
              std::string::npos)
        << out;
    // The columns go from 50h (80) to 84h (132) and the rows from 19h (25) to 2Ch (44). The 00
    // between them stays, which is why four spaces part the two pairs of carets.
    EXPECT_NE(
        out.find(colour ? "\033[1;31m84\033[0m" : "                                  ^^    ^^\n"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find(" 5 second mode switch           at 0x02800, left as it is\n"),
              std::string::npos);
    EXPECT_NE(out.find("11 constant mode 50h switch     not found\n"), std::string::npos);
    EXPECT_NE(out.find("9 places would change; nothing written\n"), std::string::npos);
  }
}

// In format 5, slot 11 can write one byte into slot 5's place and put back
// what slot 5 changed: the preview shows the bytes as they were loaded, not
// as slot 11 found them, and that the place ends as it began.
TEST(Report, ChangeReportComparesWithTheBytesAsLoaded) {
  Bytes image = samples::sampleImage();
  image[samples::placeOf(5) + 16] = 0x07;
  // Copied before the run, which changes `image` in place.
  const Bytes loaded = image;
  const engine::PatchReport report =
      engine::applyPatchSet(engine::Image(image.data(), engine::kImageSize), 5);
  // `position` counts slots from 0, so [10] is slot 11. It must really land one byte into slot 5's
  // place, or the checks below would not exercise two writes over the same bytes.
  ASSERT_EQ(report.position[10], static_cast<std::int32_t>(samples::placeOf(5) + 1));
  // byteBefore must see through both writes where the places overlap, and give the image's own
  // byte wherever no slot wrote, so the whole image is compared.
  for (std::size_t i = 0; i < engine::kImageSize; ++i) {
    ASSERT_EQ(engine::byteBefore(view(image), report, i), loaded[i]) << i;
  }
  const std::string out = rendered([&](core::Sink& sink) {
    core::changeReport(sink, "123.SET", core::Change::Convert, engine::Fit{0x50, 25}, view(image),
                       report, false);
  });
  // Each place is judged by its final bytes against the loaded ones, so both count as unchanged
  // though both were written.
  EXPECT_NE(out.find(" 5 second mode switch           at 0x02800, left as it is\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("11 constant mode 50h switch     at 0x02801, left as it is\n"),
            std::string::npos)
      << out;
}

TEST(Report, CheckVerdicts) {
  struct Case {
    const char* name;
    Bytes image;
    bool empty;
    bool note;
    std::string verdict;
  };
  Bytes partial = samples::sampleImage();
  // One wrong byte at a place's start is enough for the survey not to find it.
  for (int slot : {2, 7}) partial[samples::placeOf(slot)] = 'z';
  auto converted = [](engine::Target target) {
    Bytes b = samples::sampleImage();
    engine::applyPatchSet(engine::Image(b.data(), engine::kImageSize), target);
    return b;
  };
  // Format 1's places, then format 5's second mode switch.
  Bytes mixed = converted(engine::targetOf(1));
  // replacementFor counts slots from 0 and placeOf from 1, so 4 and 5 name the same place here.
  const auto five = engine::replacementFor(5, 4);
  std::copy(five.begin(), five.end(),
            mixed.begin() + static_cast<std::ptrdiff_t>(samples::placeOf(5)));
  // A target given as mode and rows is named as a format when the two match one: {0x55, 25} reads
  // as format 7, while {0x5A, 30} keeps its mode number. The incomplete verdict is too long for
  // one line, so its expected text includes the break and the indent.
  const Case cases[] = {
      {"ready", samples::sampleImage(), false, false, "123.SET: ready to convert\n"},
      {"incomplete", partial, false, false,
       "123.SET: incomplete: not found: first mode switch, row width; the others can be\n"
       "  converted\n"},
      {"converted", converted(engine::targetOf(3)), false, false,
       "123.SET: converted to format 3 (VGA/EGA, 132 columns by 28 rows, mode 24h)\n"},
      {"format 8", converted(engine::targetOf(8)), false, false,
       "123.SET: converted to format 8 (SVGA, 132 columns by 43 rows, mode 54h)\n"},
      {"a mode by number", converted({0x5A, 30}), false, false,
       "123.SET: converted to mode 5Ah, 132 columns by 30 rows\n"},
      {"a format by number", converted({0x55, 25}), false, false,
       "123.SET: converted to format 7 (SVGA, 132 columns by 25 rows, mode 55h)\n"},
      {"mixed", mixed, false, false,
       "123.SET: mixed: converted places beside 80-column ones, or of several formats\n"},
      {"empty", Bytes(engine::kImageSize, 0), true, false, "123.SET: empty: it holds no drivers\n"},
      {"a run's file left over", samples::sampleImage(), false, true,
       "123.SET: ready to convert\n123SET.NEW: NOTE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::CheckFacts facts;
    facts.survey = engine::surveyImage(view(c.image));
    // An empty file is told by this flag; the survey is given a full-size image of zeros.
    facts.empty = c.empty;
    if (c.note) {
      facts.noteAbout = "123SET.NEW";
      facts.note = "NOTE";
    }
    const std::string out =
        rendered([&](core::Sink& sink) { core::checkReport(sink, "123.SET", facts); });
    EXPECT_NE(out.find(c.verdict), std::string::npos) << out;
    EXPECT_EQ(out.find("NOTE") != std::string::npos, c.note);
  }
}

}  // namespace

namespace {

// A place's state too long for its line goes on under where it started.
TEST(Report, ALongStateContinuesUnderItself) {
  core::CheckFacts facts;
  facts.survey = engine::surveyImage(view(samples::sampleImage()));
  engine::SlotSurvey& first = facts.survey.slot[0];
  // A converted form at a second address, set by hand beside the 80-column form found at 0x400,
  // makes the state long enough to wrap.
  first.converted.at = 0x500;
  first.converted.says = {0x5A, 30};
  first.disagrees = true;
  const std::string out =
      rendered([&](core::Sink& sink) { core::checkReport(sink, "123.SET", facts); });
  const std::string row = " 1 screen-size record           80-column form at 0x00400;";
  const std::size_t at = out.find(row);
  ASSERT_NE(at, std::string::npos) << out;
  const std::size_t next = out.find('\n', at) + 1;
  // The state starts at column 32, so the next line must open with exactly 32 spaces: the first
  // check below rejects fewer, the second rejects more.
  const std::size_t state = row.find("80-column");
  EXPECT_EQ(out.substr(next, state), std::string(state, ' ')) << out;
  EXPECT_NE(out[next + state], ' ') << out;
}

}  // namespace
