// SPDX-License-Identifier: MIT
#include "engine/survey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "samples/images.h"

namespace {

using engine::kImageSize;
using samples::Bytes;

engine::Image view(Bytes& b) {
  return engine::Image(b.data(), kImageSize);
}

Bytes converted(int format, Bytes image = samples::sampleImage()) {
  engine::applyPatchSet(view(image), format);
  return image;
}

engine::Assessment assessed(const Bytes& image) {
  return engine::assess(engine::surveyImage(engine::ConstImage(image.data(), kImageSize)));
}

Bytes converted(engine::Target target, Bytes image = samples::sampleImage()) {
  engine::applyPatchSet(view(image), target);
  return image;
}

TEST(Assess, TellsEachStateApart) {
  EXPECT_EQ(assessed(samples::sampleImage()).verdict, engine::Verdict::Ready);
  EXPECT_EQ(assessed(samples::filler(kImageSize)).verdict, engine::Verdict::NoDrivers);
  EXPECT_EQ(assessed(Bytes(kImageSize, 0)).verdict, engine::Verdict::NoDrivers);
  for (int format = 1; format <= engine::kFormatCount; ++format) {
    SCOPED_TRACE(format);
    const engine::Assessment a = assessed(converted(format));
    EXPECT_EQ(a.verdict, engine::Verdict::Converted);
    EXPECT_TRUE(a.fit.known());
    EXPECT_EQ(a.fit.target(), engine::targetOf(format));
  }
  // Modes by number, at the ends of what a target may be.
  for (const engine::Target t : {engine::Target{0x14, 25}, engine::Target{0x7F, 124},
                                 engine::Target{0x5A, 30}, engine::Target{0x50, 44}}) {
    SCOPED_TRACE(static_cast<int>(t.mode));
    const engine::Assessment a = assessed(converted(t));
    EXPECT_EQ(a.verdict, engine::Verdict::Converted);
    EXPECT_EQ(a.fit.target(), t);
  }
}

TEST(Assess, MixedWhenPlacesDisagree) {
  // A second driver copy converted to another format.
  Bytes two = converted(2);
  const Bytes other = converted(4);
  const std::size_t at = samples::placeOf(2);
  std::memcpy(two.data() + 30000, other.data() + at, 16);
  EXPECT_EQ(assessed(two).verdict, engine::Verdict::Mixed);
  // Format 1, then format 5's second mode switch.
  Bytes twice = converted(1);
  const auto five = engine::replacementFor(5, 4);
  std::memcpy(twice.data() + samples::placeOf(5), five.data(), five.size());
  EXPECT_EQ(assessed(twice).verdict, engine::Verdict::Mixed);
  // The row loader's 25-row form beside 44 rows elsewhere.
  Bytes rows = converted(2);
  const auto loader = engine::replacementFor(1, 5);
  std::memcpy(rows.data() + samples::placeOf(6), loader.data(), loader.size());
  EXPECT_EQ(assessed(rows).verdict, engine::Verdict::Mixed);
  // An 80-column place left beside converted ones.
  Bytes half = converted(1);
  const Bytes p = samples::pattern(7);
  std::memcpy(half.data() + 30000, p.data(), p.size());
  EXPECT_EQ(assessed(half).verdict, engine::Verdict::Mixed);
  // Converted places that no single format can be told from.
  Bytes plain = samples::sampleImage();
  const Bytes c = converted(3);
  for (int slot = 7; slot <= 10; ++slot) {
    const std::size_t place = samples::placeOf(slot);
    std::memcpy(plain.data() + place, c.data() + place, 16);
  }
  for (int slot : {1, 2, 3, 4, 6}) {
    const std::size_t place = samples::placeOf(slot);
    std::memset(plain.data() + place, 'q', 21);
  }
  // Converted places that every format writes alike, the rest missing: any
  // format fits.
  const engine::Assessment a = assessed(plain);
  EXPECT_EQ(a.verdict, engine::Verdict::Converted);
  EXPECT_FALSE(a.fit.known());
  EXPECT_EQ(engine::formatsFitting(a.fit), 0xFFu);
  EXPECT_EQ(a.missing, 0x2Fu);  // slots 1 to 4 and 6
}

TEST(Assess, BytesOutsideWhatATargetMayBeAreNoConvertedPlace) {
  // Slot 2's constant load of mode 13h, below the lowest mode.
  Bytes image = samples::sampleImage();
  const Bytes low = samples::hexBytes("26 88 05 90 B0 13 90 32 E4 CD 10 58 26 88 05 C3");
  std::memcpy(image.data() + 20000, low.data(), low.size());
  EXPECT_EQ(assessed(image).verdict, engine::Verdict::Ready);
}

TEST(UndoImage, GivesBackTheImageForEveryTarget) {
  std::vector<engine::Target> targets;
  for (int format = 1; format <= engine::kFormatCount; ++format) {
    targets.push_back(engine::targetOf(format));
  }
  targets.insert(targets.end(), {{0x14, 25}, {0x7F, 124}, {0x5A, 30}});
  for (const engine::Target t : targets) {
    SCOPED_TRACE(static_cast<int>(t.mode));
    const Bytes original = samples::sampleImage();
    Bytes image = converted(t, original);
    const engine::UndoChoice choice = engine::undoImage(view(image));
    EXPECT_TRUE(choice.turned);
    EXPECT_FALSE(choice.placeByPlace);
    EXPECT_EQ(choice.fit.target(), t);
    EXPECT_EQ(image, original);
  }
}

TEST(UndoImage, FormatFiveRestoresItsModeLoad) {
  // Slot 5's place, followed by a byte other than 07h, keeps format 5's
  // constant mode after the conversion; undo puts the load back.
  Bytes original = samples::sampleImage();
  Bytes image = converted(5, original);
  ASSERT_NE(image, original);
  const engine::UndoChoice choice = engine::undoImage(view(image));
  EXPECT_EQ(choice.report.position[4], static_cast<std::int32_t>(samples::placeOf(5)));
  EXPECT_EQ(choice.report.position[10], engine::kNotFound);
  EXPECT_EQ(image, original);
}

TEST(UndoImage, AMixedFileTurnsBackWhereItIsCertain) {
  Bytes original = samples::sampleImage();
  Bytes image = converted(1, original);
  const auto five = engine::replacementFor(5, 4);
  std::memcpy(image.data() + samples::placeOf(5), five.data(), five.size());
  Bytes uncertain = image;
  engine::UndoChoice choice = engine::undoImage(view(image));
  EXPECT_TRUE(choice.placeByPlace);
  EXPECT_EQ(choice.places, 0x3FFu);
  EXPECT_EQ(image, original);
  // Followed by 07h, format 5's switch may be the drivers' own constant
  // form: it stays, and the rest is turned back.
  uncertain[samples::placeOf(5) + 16] = 0x07;
  original[samples::placeOf(5) + 16] = 0x07;
  const Bytes five5(five.begin(), five.end());
  choice = engine::undoImage(view(uncertain));
  EXPECT_EQ(choice.places, 0x3EFu);
  EXPECT_EQ(Bytes(uncertain.begin() + static_cast<std::ptrdiff_t>(samples::placeOf(5)),
                  uncertain.begin() + static_cast<std::ptrdiff_t>(samples::placeOf(5) + 16)),
            five5);
}

// Whatever an image holds, turning back changes converted places only, and
// its report gives back every byte as it was.
TEST(UndoImage, TheReportGivesBackWhatWasThere) {
  std::mt19937 random(1223);
  int turnedBack = 0;
  for (int n = 0; n < 2000; ++n) {
    Bytes image = samples::sampleImage();
    if (random() % 4 != 0) {
      const engine::Target t{static_cast<std::uint8_t>(0x14 + random() % 0x6C),
                             static_cast<std::uint8_t>(25 + random() % 100)};
      engine::applyPatchSet(view(image), t);
    }
    for (std::size_t drops = random() % 5; drops > 0; --drops) {
      const int slot = static_cast<int>(random() % engine::kSlotCount);
      const std::size_t at = samples::placeOf(slot + 1) + random() % 3;
      const auto bytes = random() % 2 == 0
                             ? engine::replacementFor(static_cast<int>(random() % 8) + 1, slot)
                             : engine::patternOf(slot);
      if (random() % 3 == 0) {
        image[at] = 'q';
      } else if (at + 40 + bytes.size() <= kImageSize) {
        std::memcpy(image.data() + at + 40, bytes.data(), bytes.size());
      }
    }
    const Bytes before = image;
    const engine::UndoChoice choice = engine::undoImage(view(image));
    if (!choice.turned) {
      ASSERT_EQ(image, before) << n;
      continue;
    }
    ++turnedBack;
    for (std::size_t i = 0; i < kImageSize; ++i) {
      ASSERT_EQ(engine::byteBefore(engine::ConstImage(image.data(), kImageSize), choice.report, i),
                before[i]);
    }
  }
  EXPECT_GT(turnedBack, 1000);
}

}  // namespace
