// SPDX-License-Identifier: MIT
#include "engine/survey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "samples/images.h"

namespace {

using patch::kImageSize;
using samples::Bytes;

patch::Image view(Bytes& b) {
  return patch::Image(b.data(), kImageSize);
}

Bytes converted(int format, Bytes image = samples::sampleImage()) {
  patch::applyPatchSet(view(image), format);
  return image;
}

patch::Assessment assessed(const Bytes& image) {
  return patch::assess(patch::surveyImage(patch::ConstImage(image.data(), kImageSize)));
}

TEST(Assess, TellsEachStateApart) {
  EXPECT_EQ(assessed(samples::sampleImage()).verdict, patch::Verdict::Ready);
  EXPECT_EQ(assessed(samples::filler(kImageSize)).verdict, patch::Verdict::NoDrivers);
  EXPECT_EQ(assessed(Bytes(kImageSize, 0)).verdict, patch::Verdict::NoDrivers);
  for (int format = 1; format <= 6; ++format) {
    SCOPED_TRACE(format);
    const patch::Assessment a = assessed(converted(format));
    EXPECT_EQ(a.verdict, patch::Verdict::Converted);
    EXPECT_EQ(a.format, format);
  }
}

TEST(Assess, MixedWhenPlacesDisagree) {
  // A second driver copy converted to another format.
  Bytes two = converted(2);
  const Bytes other = converted(4);
  const std::size_t at = samples::placeOf(2);
  std::memcpy(two.data() + 30000, other.data() + at, 16);
  EXPECT_EQ(assessed(two).verdict, patch::Verdict::Mixed);
  // An 80-column place left beside converted ones.
  Bytes half = converted(1);
  const Bytes p = samples::pattern(7);
  std::memcpy(half.data() + 30000, p.data(), p.size());
  EXPECT_EQ(assessed(half).verdict, patch::Verdict::Mixed);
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
  const patch::Assessment a = assessed(plain);
  EXPECT_EQ(a.verdict, patch::Verdict::Converted);
  EXPECT_EQ(a.format, 0);
  EXPECT_EQ(a.formats, 0x3Fu);
  EXPECT_EQ(a.missing, 0x2Fu);  // slots 1 to 4 and 6
}

TEST(UndoPatchSet, GivesBackTheImageForEveryFormat) {
  for (int format = 1; format <= 6; ++format) {
    SCOPED_TRACE(format);
    const Bytes original = samples::sampleImage();
    Bytes image = converted(format, original);
    const patch::PatchReport report = patch::undoPatchSet(view(image), format);
    EXPECT_EQ(image, original);
    EXPECT_TRUE(patch::changedAnything(patch::ConstImage(image.data(), patch::kImageSize), report));
  }
}

TEST(UndoPatchSet, FormatFiveRestoresItsModeLoad) {
  // Slot 5's place, followed by a byte other than 07h, keeps format 5's
  // constant mode after the conversion; undo puts the load back.
  Bytes original = samples::sampleImage();
  Bytes image = converted(5, original);
  ASSERT_NE(image, original);
  const patch::PatchReport report = patch::undoPatchSet(view(image), 5);
  EXPECT_EQ(report.position[4], static_cast<std::int32_t>(samples::placeOf(5)));
  EXPECT_EQ(report.position[10], patch::kNotFound);
  EXPECT_EQ(image, original);
}

// undoImage decides without a second image; the reference turns a copy
// back for every format that fits and compares the copies.
TEST(UndoImage, AgreesWithTurningBackCopiesForEveryFormatThatFits) {
  std::mt19937 random(1223);
  int turnedBack = 0, refused = 0;
  for (int n = 0; n < 3000; ++n) {
    Bytes image = samples::sampleImage();
    // A conversion, then places removed or converted for other formats.
    if (random() % 4 != 0) patch::applyPatchSet(view(image), static_cast<int>(random() % 6) + 1);
    for (std::size_t drops = random() % 5; drops > 0; --drops) {
      const int slot = static_cast<int>(random() % patch::kSlotCount);
      const std::size_t at = samples::placeOf(slot + 1) + random() % 3;
      const auto bytes = random() % 2 == 0
                             ? patch::replacementFor(static_cast<int>(random() % 6) + 1, slot)
                             : patch::patternOf(slot);
      if (random() % 3 == 0) {
        image[at] = 'q';
      } else if (at + bytes.size() <= kImageSize) {
        std::memcpy(image.data() + at + 40, bytes.data(), bytes.size());
      }
    }
    const Bytes original = image;
    const unsigned fits =
        patch::formatsConsistent(patch::surveyImage(patch::ConstImage(image.data(), kImageSize)));
    int expected = 0;
    Bytes expectedImage = original;
    bool differ = false;
    for (int f = 1; f <= patch::kFormatCount; ++f) {
      if ((fits & (1u << (f - 1))) == 0) continue;
      Bytes copy = original;
      patch::undoPatchSet(view(copy), f);
      if (expected == 0) {
        expected = f;
        expectedImage = copy;
      } else if (copy != expectedImage) {
        differ = true;
      }
    }
    if (differ) {
      expected = 0;
      expectedImage = original;
    }
    const patch::UndoChoice choice = patch::undoImage(view(image));
    ASSERT_EQ(choice.format, expected) << n;
    ASSERT_EQ(choice.fits, fits);
    ASSERT_TRUE(image == expectedImage) << n;
    if (choice.format != 0) {
      ++turnedBack;
      // The report tells what was there before.
      for (std::size_t i = 0; i < kImageSize; ++i) {
        ASSERT_EQ(patch::byteBefore(patch::ConstImage(image.data(), kImageSize), choice.report, i),
                  original[i]);
      }
    } else {
      ++refused;
    }
  }
  // The cases cover both outcomes.
  EXPECT_GT(turnedBack, 100);
  EXPECT_GT(refused, 100);
}

}  // namespace
