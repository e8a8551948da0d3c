// SPDX-License-Identifier: MIT
#include "engine/patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "samples/images.h"

namespace {

using engine::kImageSize;
using samples::Bytes;
using samples::hexBytes;
using samples::pattern;

// The replacements as the format table gives them; MM and RR stand for the
// format's mode and rows, and slot 6's "LD" for its row load.
const char* const kReplacementTemplates[] = {
    "80 80 00 00 00 78 78 78 78 00 00 84 00 RR 00 0F",
    "26 88 05 90 B0 MM 90 32 E4 CD 10 58 26 88 05 C3",
    "50 00 19 00 MM 00 84 00 RR 00 MM 00 84 00 RR 00",
    "50 00 19 00 03 00 50 00 19 00 MM 00 84 00 RR 00",
    "S5",
    "C6 02 B8 84 00 2E A3 40 00 83 C6 02 LD 2E A3 42 00 2E C7",
    "C7 06 A4 00 84 00 2E D1 26 A4 00 D1 E2 2E 29 16",
    "49 2E C7 06 A4 00 F8 FE D1 E2 2E 01 16 A4 00 D1",
    "C7 06 A4 00 08 01 2E 29 16 A4 00 B8 84 00 F7 E6",
    "A4 00 F8 FE D1 E2 2E 01 16 A4 00 B8 84 00 F7 E6",
    "E2 F6 1F CB 2E A0 87 00 32 E4 CD 10 CB E9 E6 07",
};

// One format's mode and rows as two-digit hex text, ready to be spliced into the templates. A
// format of 0 stands for a mode and rows that belong to none of the eight; the number itself
// matters only for slot 5, which differs in format 5.
struct FormatRow {
  int format;
  const char* mm;
  const char* rr;
};
// Written out by hand rather than taken from engine::kFormats, so that a wrong entry there shows
// up as a difference. The rows are in hex: 44 rows are "2C" and 28 rows are "1C".
const FormatRow kFormatRows[] = {{1, "23", "19"}, {2, "22", "2C"}, {3, "24", "1C"},
                                 {4, "52", "2C"}, {5, "50", "19"}, {6, "51", "1C"},
                                 {7, "55", "19"}, {8, "54", "2B"}};

// Takes a 1-based slot, while the engine's own functions count from 0. Slot 5 has no tokens to
// fill in: outside format 5 the expected bytes are the pattern itself, so the engine finds the
// place and writes it back as it was.
Bytes expectedReplacement(const FormatRow& row, int slot) {
  std::string t = kReplacementTemplates[slot - 1];
  if (t == "S5") {
    return row.format == 5 ? hexBytes("AB E2 F6 1F CB 2E B0 50 90 32 E4 CD 10 CB E9 E6")
                           : pattern(5);
  }
  // Replaces every occurrence of a two-character token, since slot 3's template holds MM and RR
  // twice each. The loop ends because no value contains its own token; hex digits cannot spell one
  // either. A value may be longer than the token, as LD's is.
  auto put = [&t](const std::string& token, const std::string& value) {
    for (std::size_t at; (at = t.find(token)) != std::string::npos;) t.replace(at, 2, value);
  };
  put("MM", row.mm);
  put("RR", row.rr);
  // Both forms of the row load are three bytes, so the replacement stays 21 bytes long. With 44
  // rows LD becomes "B8 2C 00", the count as a 16-bit constant with its low byte first; with 25
  // rows it is the load from memory.
  put("LD", std::string(row.rr) == "19" ? "2E 8B 04" : std::string("B8 ") + row.rr + " 00");
  return hexBytes(t);
}

// Works on its own copy, so a test can run several formats from one image and compare the result
// with what it passed in.
Bytes applied(Bytes image, int format) {
  engine::applyPatchSet(engine::Image(image.data(), kImageSize), format);
  return image;
}

// There is no bounds check: the caller keeps at + bytes.size() within the image.
void put(Bytes& image, std::size_t at, const Bytes& bytes) {
  std::memcpy(image.data() + at, bytes.data(), bytes.size());
}

// The lead bytes are spelled out here as well, so the order of the slots is checked against
// something other than the samples' patterns.
TEST(PatchTables, SlotsHoldThePatternsInOrder) {
  const std::uint8_t leads[] = {0x80, 0x26, 0x50, 0x50, 0xAB, 0xC6, 0xC7, 0x49, 0xC7, 0xA4, 0xE2};
  for (int slot = 1; slot <= engine::kSlotCount; ++slot) {
    SCOPED_TRACE(slot);
    const engine::PatchSlot& s = engine::kSlots[slot - 1];
    EXPECT_EQ(s.pattern[0], leads[slot - 1]);
    EXPECT_EQ(Bytes(s.pattern, s.pattern + s.length), pattern(slot));
  }
}

TEST(PatchTables, EveryFormatsReplacementsAreTheTablesBytes) {
  for (const FormatRow& row : kFormatRows) {
    for (int slot = 1; slot <= engine::kSlotCount; ++slot) {
      SCOPED_TRACE("format " + std::to_string(row.format) + " slot " + std::to_string(slot));
      const auto r = engine::replacementFor(row.format, slot - 1);
      EXPECT_EQ(Bytes(r.begin(), r.end()), expectedReplacement(row, slot));
    }
  }
}

// Any mode and rows take the same templates; a mode and rows that are a
// format's are that format, format 5's constant mode load included.
TEST(PatchTables, AModeByNumberTakesTheTemplates) {
  // row.format does two jobs: it is the number formatOf must give for the target, and it picks the
  // form of slot 5 that expectedReplacement returns.
  struct Row {
    engine::Target target;
    FormatRow row;
  };
  // The second and third rows are the lowest and highest mode and rows that isTarget accepts. Mode
  // 50h comes twice: with 44 rows it is no format, so slot 5 keeps its pattern, and with 25 rows
  // it is format 5, so slot 5 gets the constant load.
  const Row rows[] = {
      {{0x5A, 30}, {0, "5A", "1E"}}, {{0x14, 25}, {0, "14", "19"}}, {{0x7F, 124}, {0, "7F", "7C"}},
      {{0x50, 44}, {0, "50", "2C"}}, {{0x50, 25}, {5, "50", "19"}}, {{0x55, 25}, {7, "55", "19"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row.mm + std::string(" ") + r.row.rr);
    EXPECT_EQ(engine::formatOf(r.target), r.row.format);
    engine::PatchSet set;
    engine::buildSet(r.target, set);
    for (int slot = 1; slot <= engine::kSlotCount; ++slot) {
      const engine::PatchSlot& s = engine::kSlots[slot - 1];
      // The set is one run of bytes with no separators, so a wrong offset or length in kSlots
      // would show here as a neighbour's bytes.
      EXPECT_EQ(Bytes(set.bytes + s.offset, set.bytes + s.offset + s.length),
                expectedReplacement(r.row, slot))
          << slot;
    }
  }
}

TEST(ApplyPatchSet, ConvertsEachPlaceOfTheSample) {
  for (const FormatRow& row : kFormatRows) {
    SCOPED_TRACE(row.format);
    Bytes image = samples::sampleImage();
    Bytes expected = image;
    // The expected image is built from the slots' known places without any searching. Only slots 1
    // to 10 take part, because the sample does not hold slot 11's pattern, as the last check
    // confirms.
    for (int slot = 1; slot <= 10; ++slot) {
      put(expected, samples::placeOf(slot), expectedReplacement(row, slot));
    }
    const engine::PatchReport report =
        engine::applyPatchSet(engine::Image(image.data(), kImageSize), row.format);
    EXPECT_EQ(image, expected);
    for (int slot = 1; slot <= 10; ++slot) {
      // Slot 5 reports its place in all formats, even where it writes back the same bytes: a
      // position says that the pattern was found, not that anything changed.
      EXPECT_EQ(report.position[slot - 1], static_cast<std::int32_t>(samples::placeOf(slot)));
    }
    EXPECT_EQ(report.position[10], engine::kNotFound);
  }
}

TEST(ApplyPatchSet, OnlyTheFirstOccurrenceChanges) {
  Bytes image = samples::filler(kImageSize);
  put(image, 100, pattern(7));
  put(image, 5000, pattern(7));
  const Bytes result = applied(image, 2);
  EXPECT_EQ(Bytes(result.begin() + 100, result.begin() + 116),
            expectedReplacement({2, "22", "2C"}, 7));
  EXPECT_EQ(Bytes(result.begin() + 5000, result.begin() + 5016), pattern(7));
}

TEST(ApplyPatchSet, AMissingPatternLeavesTheOthersToRun) {
  Bytes image = samples::sampleImage();
  const std::size_t first = samples::placeOf(1);
  // Wipes out slot 1's pattern. Its search must then give kNotFound without stopping the run or
  // touching these 16 bytes.
  put(image, first, samples::filler(16, 7));
  Bytes result = image;
  const engine::PatchReport report =
      engine::applyPatchSet(engine::Image(result.data(), kImageSize), 3);
  EXPECT_EQ(report.position[0], engine::kNotFound);
  EXPECT_EQ(std::memcmp(result.data() + first, image.data() + first, 16), 0);
  for (int slot = 2; slot <= 10; ++slot) EXPECT_NE(report.position[slot - 1], engine::kNotFound);
}

TEST(ApplyPatchSet, WindowsAtTheImagesEnd) {
  // A pattern cut off by the end of the image is not there; one that ends
  // on the last byte is.
  for (std::size_t cut : {1u, 8u, 15u}) {
    // With a cut of 1 the image ends after 15 of the 16 bytes, and with 15 only the lead byte is
    // left. A search that tested positions past the last full window would read beyond the buffer
    // here.
    SCOPED_TRACE(cut);
    Bytes image = samples::filler(kImageSize);
    const Bytes p = pattern(9);
    std::memcpy(image.data() + kImageSize - (16 - cut), p.data(), 16 - cut);
    EXPECT_EQ(applied(image, 1), image);
  }
  Bytes image = samples::filler(kImageSize);
  // Position 32768 - 21 = 32747 is the last at which a 21-byte pattern fits, so this guards
  // against a search that stops one position short.
  put(image, kImageSize - 21, pattern(6));
  const Bytes result = applied(image, 2);
  EXPECT_EQ(Bytes(result.end() - 21, result.end()), expectedReplacement({2, "22", "2C"}, 6));
}

TEST(ApplyPatchSet, SlotFiveAndElevenInFormatFive) {
  struct Case {
    std::uint8_t next;  // the byte after slot 5's place
    bool slot5Stays;    // format 5's change survives slot 11
  };
  // Format 5's slot 5 writes AB E2 F6 ... E9 E6 at 2000 to 2015. If 07h follows at 2016, the 16
  // bytes from 2001 are the place slot 11 repairs, and it turns B0 50 90 back into A0 87 00, which
  // restores slot 5's pattern. With 08h there, slot 11 finds nothing and the constant load stays.
  for (const Case c : {Case{0x07, false}, Case{0x08, true}}) {
    SCOPED_TRACE(static_cast<int>(c.next));
    Bytes image = samples::filler(kImageSize);
    put(image, 2000, pattern(5));
    image[2016] = c.next;
    const Bytes result = applied(image, 5);
    const Bytes place(result.begin() + 2000, result.begin() + 2016);
    EXPECT_EQ(place, c.slot5Stays ? expectedReplacement({5, "50", "19"}, 5) : pattern(5));
    // Every other format writes the place back as it was.
    for (int format : {1, 2, 3, 4, 6}) EXPECT_EQ(applied(image, format), image);
  }
}

TEST(ApplyPatchSet, SlotElevenPutsTheModeLoadBack) {
  Bytes image = samples::filler(kImageSize);
  put(image, 300, pattern(11));
  // Slot 11's template holds neither MM nor RR, so the same bytes are expected whatever the
  // format.
  for (const FormatRow& row : kFormatRows) {
    const Bytes result = applied(image, row.format);
    EXPECT_EQ(Bytes(result.begin() + 300, result.begin() + 316), expectedReplacement(row, 11));
  }
}

TEST(ApplyPatchSet, AllZeroStaysAllZero) {
  // Each pattern starts with a nonzero lead byte, so no search can match and no slot writes.
  const Bytes zero(kImageSize, 0);
  for (const FormatRow& row : kFormatRows) EXPECT_EQ(applied(zero, row.format), zero);
}

TEST(ApplyPatchSet, ASecondRunSwitchesNothingBack) {
  for (const FormatRow& first : kFormatRows) {
    // Once converted, a place no longer holds its 80-column pattern, so a second run does not find
    // it: format 2 followed by format 4 leaves the modes and rows of format 2.
    const Bytes once = applied(samples::sampleImage(), first.format);
    for (const FormatRow& second : kFormatRows) {
      SCOPED_TRACE(std::to_string(first.format) + " then " + std::to_string(second.format));
      Bytes expected = once;
      // Slot 5's place keeps its pattern outside format 5, so format 5 can
      // still load its constant mode there.
      if (second.format == 5 && first.format != 5) {
        put(expected, samples::placeOf(5), expectedReplacement(second, 5));
      }
      EXPECT_EQ(applied(once, second.format), expected);
    }
  }
}

TEST(ApplyPatchSet, MatchesTheByteByByteEngineOnCrowdedImages) {
  // Patterns and their replacements dropped at random, overlapping and cut
  // off at the end, over a background rich in lead bytes.
  std::mt19937 random(20261222);
  // The nine different lead bytes plus three others, so that about three positions in four look
  // like the start of some slot's pattern and must be rejected by a fuller compare.
  const Bytes leads = hexBytes("80 26 50 AB C6 C7 49 A4 E2 00 19 07");
  for (int round = 0; round < 300; ++round) {
    Bytes image(kImageSize);
    for (auto& b : image) b = leads[random() % leads.size()];
    for (int n = 0; n < 40; ++n) {
      const int slot = static_cast<int>(random() % 11);
      const int format = static_cast<int>(random() % 6) + 1;
      const auto bytes =
          random() % 2 ? engine::patternOf(slot) : engine::replacementFor(format, slot);
      const std::size_t at = random() % kImageSize;
      // A piece that would run over the end is cut short, which leaves partial patterns at the
      // image's edge.
      const std::size_t n_copy = std::min(bytes.size(), kImageSize - at);
      std::memcpy(image.data() + at, bytes.data(), n_copy);
    }
    const int format = round % 6 + 1;
    Bytes expected = image;
    // The samples' separate engine gives the expected bytes. Overlaps can let one slot's write
    // create or destroy a match for a later slot, so both engines must agree on the order as well
    // as on the places.
    samples::plainApplyPatchSet(expected.data(), format);
    Bytes result = image;
    const engine::PatchReport report =
        engine::applyPatchSet(engine::Image(result.data(), kImageSize), format);
    ASSERT_EQ(result, expected) << "round " << round;
    // The report's answer is checked against a direct comparison, which also covers a later slot
    // writing back what an earlier one changed.
    ASSERT_EQ(engine::changedAnything(engine::ConstImage(result.data(), kImageSize), report),
              result != image)
        << "round " << round;
  }
}

TEST(Outcome, WhatChangedAndWhatIsMissing) {
  // Bits 0 to 9 without bit 4, which is 3EFh: slot 5 is left out by the mask and slot 11, bit 10,
  // lies outside 3FFh. It is the value expected when none of the required places is found.
  const unsigned required = 0x3FF & ~(1u << engine::kFormat5Slot);
  Bytes slot5Then07 = samples::filler(kImageSize);
  put(slot5Then07, 2000, pattern(5));
  slot5Then07[2016] = 0x07;
  Bytes onlyRepair = samples::filler(kImageSize);
  put(onlyRepair, 300, pattern(11));
  struct Case {
    const char* name;
    Bytes image;
    int format;
    bool changed;
    unsigned missing;
  };
  // The cases keep the two answers apart. An image can change while all the required places are
  // missing, as when slot 11 alone finds its place, and an image already converted gives the same
  // pair of answers as one of zeros.
  const Case cases[] = {
      {"sample", samples::sampleImage(), 2, true, 0},
      {"all zero", Bytes(kImageSize, 0), 2, false, required},
      // Slot 11 writes back what slot 5 changed: the image ends as it began.
      {"slot 5 then 07h", slot5Then07, 5, false, required},
      {"slot 5 outside format 5", slot5Then07, 3, false, required},
      {"only the constant-50h switch", onlyRepair, 1, true, required},
      {"converted already", applied(samples::sampleImage(), 4), 4, false, required},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes image = c.image;
    const engine::PatchReport report =
        engine::applyPatchSet(engine::Image(image.data(), kImageSize), c.format);
    EXPECT_EQ(engine::changedAnything(engine::ConstImage(image.data(), kImageSize), report),
              c.changed);
    EXPECT_EQ(engine::missingPlaces(report), c.missing);
  }
}

}  // namespace
