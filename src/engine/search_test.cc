// SPDX-License-Identifier: MIT
#include "engine/search.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/patch.h"

namespace {

using engine::kImageSize;
using engine::search::Way;

// The first whole match, the slow and obvious way.
std::int32_t reference(const std::vector<std::uint8_t>& image, const std::uint8_t* pattern,
                       std::size_t length) {
  // Stops at the last position where the whole pattern fits, and needs no first-and-last-byte
  // filter, so a mistake in that shortcut cannot be repeated here.
  for (std::size_t p = 0; p + length <= kImageSize; ++p) {
    std::size_t i = 0;
    while (i < length && image[p + i] == pattern[i]) ++i;
    if (i == length) return static_cast<std::int32_t>(p);
  }
  return engine::kNotFound;
}

// Leaves out what this build or processor cannot run, so the tests cover different ways on
// different machines.
std::vector<Way> ways() {
  std::vector<Way> all;
  for (Way w : {Way::Bytes, Way::Memchr, Way::Vector, Way::Sse2, Way::Avx2}) {
    if (engine::search::available(w)) all.push_back(w);
  }
  return all;
}

TEST(Search, EveryWayFindsTheFirstWholeMatch) {
  std::mt19937 random(7);
  // Sixteen values, the patterns' lead bytes among them, so false starts are common in the
  // background.
  const std::uint8_t alphabet[] = {0x80, 0x26, 0x50, 0xAB, 0xC6, 0xC7, 0x49, 0xA4,
                                   0xE2, 0x00, 0x19, 0x07, 0x0F, 0xE6, 0x16, 0xD1};
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> image(kImageSize);
    for (auto& b : image) b = alphabet[random() % sizeof alphabet];
    const int slot = round % engine::kSlotCount;
    const auto pattern = engine::patternOf(slot);
    // Near misses everywhere, and now and then whole matches, the last ones
    // running up to or over the image's end.
    for (int n = 0; n < 30; ++n) {
      const std::size_t at = random() % kImageSize;
      const std::size_t copy = std::min(pattern.size(), kImageSize - at);
      std::copy(pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(copy),
                image.begin() + static_cast<std::ptrdiff_t>(at));
      // Of the 30 copies, those with n = 0, 7, 14, 21 and 28 stay whole. The others, unless cut
      // off by the end, get one flipped bit; when it falls between the first and last bytes, only
      // the full compare can reject the copy.
      if (n % 7 != 0 && copy == pattern.size()) image[at + random() % copy] ^= 0x01;
    }
    const std::int32_t expected = reference(image, pattern.data(), pattern.size());
    for (Way w : ways()) {
      ASSERT_EQ(engine::search::findWith(w, image.data(), pattern.data(), pattern.size()), expected)
          << "way " << static_cast<int>(w) << " round " << round;
    }
  }
}

TEST(Search, EveryWayAtEveryPositionNearTheEnd) {
  for (std::size_t length : {std::size_t{16}, std::size_t{21}}) {
    // patternOf counts from 0, so 5 is slot 6, the 21-byte one, and 0 is slot 1 with 16 bytes.
    const auto pattern = engine::patternOf(length == 21 ? 5 : 0);
    // The last 200 positions take in whole blocks, the bytewise tail, which starts at 32704 for
    // AVX2, and starts too late for the pattern to fit.
    for (std::size_t at = kImageSize - 200; at < kImageSize; ++at) {
      std::vector<std::uint8_t> image(kImageSize, 0x55);
      const std::size_t copy = std::min(length, kImageSize - at);
      std::copy(pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(copy),
                image.begin() + static_cast<std::ptrdiff_t>(at));
      // For 16 bytes, 32752 is the last position found; from 32753 on the copy is cut short and
      // the answer must be kNotFound.
      const std::int32_t expected =
          at + length <= kImageSize ? static_cast<std::int32_t>(at) : engine::kNotFound;
      for (Way w : ways()) {
        ASSERT_EQ(engine::search::findWith(w, image.data(), pattern.data(), length), expected)
            << "way " << static_cast<int>(w) << " at " << at;
      }
    }
  }
}

}  // namespace
