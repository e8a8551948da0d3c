// SPDX-License-Identifier: MIT
#include "samples/images.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "engine/patch.h"

namespace samples {

Bytes hexBytes(const std::string& text) {
  Bytes out;
  // Spaces are skipped only where a pair would start, so the two digits of a byte must stand
  // together.
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<std::uint8_t>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    i += 2;
  }
  return out;
}

Bytes pattern(int slot) {
  static const char* const kPatterns[] = {
      "80 80 00 00 00 78 78 78 78 00 00 50 00 19 00 0F",
      "26 88 05 2E A0 88 00 32 E4 CD 10 58 26 88 05 C3",
      "50 00 19 00 07 00 50 00 19 00 07 00 50 00 19 00",
      "50 00 19 00 03 00 50 00 19 00 07 00 50 00 19 00",
      "AB E2 F6 1F CB 2E A0 87 00 32 E4 CD 10 CB E9 E6",
      "C6 02 2E 8B 04 2E A3 40 00 83 C6 02 2E 8B 04 2E A3 42 00 2E C7",
      "C7 06 A4 00 50 00 2E D1 26 A4 00 D1 E2 2E 29 16",
      "49 2E C7 06 A4 00 60 FF D1 E2 2E 01 16 A4 00 D1",
      "C7 06 A4 00 A0 00 2E 29 16 A4 00 B8 50 00 F7 E6",
      "A4 00 60 FF D1 E2 2E 01 16 A4 00 B8 50 00 F7 E6",
      "E2 F6 1F CB 2E B0 50 90 32 E4 CD 10 CB E9 E6 07",
  };
  // Slots count from 1 here but from 0 in the engine's tables. The index is not checked, so slot
  // must be 1 to 11.
  return hexBytes(kPatterns[slot - 1]);
}

std::size_t placeOf(int slot) {
  // Places lie 0x900 bytes apart: slot 1 at 0x400, slot 2 at 0xD00, slot 10 at 0x5500.
  return 0x0400 + static_cast<std::size_t>(slot - 1) * 0x0900;
}

Bytes filler(std::size_t size, std::uint32_t seed) {
  // Printable-ish bytes from a small generator; none of the lead bytes of the
  // patterns (80 26 50 AB C6 C7 49 A4 E2) falls in 0x61..0x7A, so no pattern
  // can ever form in the filler.
  Bytes out(size);
  std::uint32_t x = seed;
  for (auto& b : out) {
    x = x * 1103515245u + 12345u;
    // Takes the higher bits, as the low bits of such a generator repeat after short periods.
    b = static_cast<std::uint8_t>(0x61 + (x >> 16) % 26);
  }
  return out;
}

Bytes sampleImage(std::size_t size) {
  Bytes image = filler(size);
  for (int slot = 1; slot <= 10; ++slot) {
    const Bytes p = pattern(slot);
    const std::size_t at = placeOf(slot);
    // A pattern that would not fit whole is left out: with a size of 0x500 only slot 1 goes in.
    if (at + p.size() > size) continue;
    for (std::size_t i = 0; i < p.size(); ++i) image[at + i] = p[i];
  }
  return image;
}

Bytes realisticImage() {
  // The fixed seed gives the same image on every run, so tests can be repeated.
  std::mt19937 random(123);
  Bytes image(engine::kImageSize);
  // Opcodes common in real-mode drivers, many of them lead bytes.
  const Bytes common = hexBytes(
      "00 2E 8B 89 C7 06 A4 50 58 E8 74 75 EB 26 88 05 C3 80 3C 83 C6 02 B8 CD 10 32 E4 A0 A3 "
      "D1 E2 01 29 16 F7 E6 49 AB E9 1F CB FF 0F 19 40 42");
  for (auto& b : image) {
    // About a third of the bytes are fully random; the rest come from the common list.
    b = random() % 3 == 0 ? static_cast<std::uint8_t>(random()) : common[random() % common.size()];
  }
  for (auto& b : image) b = b == 0x5A ? 0x5B : b;
  // Keep every pattern out of the background, then put each place in once.
  for (int slot = 0; slot < engine::kSlotCount; ++slot) {
    const auto p = engine::patternOf(slot);
    for (std::int32_t at;
         (at = engine::findFirst(engine::ConstImage(image.data(), engine::kImageSize), p.data(),
                                 p.size())) != engine::kNotFound;) {
      // Changing the second byte breaks this match; the search then covers the whole image again
      // until this slot is no longer found.
      image[static_cast<std::size_t>(at) + 1] ^= 0x55;
    }
  }
  // Must follow the loop above, which would otherwise break the patterns placed here.
  for (int slot = 1; slot <= 10; ++slot) {
    const Bytes p = pattern(slot);
    std::copy(p.begin(), p.end(), image.begin() + static_cast<std::ptrdiff_t>(placeOf(slot)));
  }
  return image;
}

std::string sampleFile(std::size_t length) {
  const Bytes image = sampleImage();
  std::string s(image.begin(), image.end());
  // The index runs on from the image's size, so after 32,768 bytes the text starts at 'A' + 16,
  // which is 'Q', and cycles through A to W.
  for (std::size_t i = s.size(); i < length; ++i) s.push_back(static_cast<char>('A' + i % 23));
  // Does the cutting when length is less than the image's size.
  s.resize(length);
  return s;
}

std::string convertedFile(std::string content, int format) {
  // Converts in place; content is a copy, so the caller's string stays as it was.
  engine::applyPatchSet(
      engine::Image(reinterpret_cast<std::uint8_t*>(content.data()), engine::kImageSize), format);
  return content;
}

void plainApplyPatchSet(std::uint8_t* image, int format) {
  for (int slot = 0; slot < engine::kSlotCount; ++slot) {
    const engine::PatchSlot& s = engine::kSlots[slot];
    const std::uint8_t* replacement = engine::replacementFor(format, slot).data();
    // The last start tried is where the pattern just fits, so image[p + i] stays inside the image.
    for (std::size_t p = 0; p <= engine::kImageSize - s.length; ++p) {
      if (image[p] != s.pattern[0]) continue;
      std::size_t i = 0;
      while (i < s.length && image[p + i] == s.pattern[i]) ++i;
      if (i == s.length) {
        for (std::size_t k = 0; k < s.length; ++k) image[p + k] = replacement[k];
        // Only the first match of a slot is replaced, and later slots search the image as already
        // changed.
        break;
      }
    }
  }
}

}  // namespace samples
