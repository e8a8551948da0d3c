// SPDX-License-Identifier: MIT
// The engine against the plain byte-by-byte loop it must equal, on any
// image: the input's first byte picks the format, the next two where in the
// image the rest goes (so that places can sit anywhere, the end included).
// The faster ways of searching are held to the same first match (the plain
// way, much slower under the fuzzer, is left to the unit tests), and the
// report's verdict on whether anything changed to a compare of the images.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/patch.h"
#include "engine/search.h"

namespace {

using engine::kImageSize;

// Left uninstrumented: it only ever reads the fixed image, and the checks
// would make it most of each run's cost.
__attribute__((no_sanitize("address", "undefined", "coverage"))) void plainApply(
    std::uint8_t* image, int format) {
  for (int slot = 0; slot < engine::kSlotCount; ++slot) {
    const engine::PatchSlot& s = engine::kSlots[slot];
    const std::uint8_t* replacement = engine::replacementFor(format, slot).data();
    for (std::size_t p = 0; p <= kImageSize - s.length; ++p) {
      if (image[p] != s.pattern[0]) continue;
      std::size_t i = 0;
      while (i < s.length && image[p + i] == s.pattern[i]) ++i;
      if (i == s.length) {
        for (std::size_t k = 0; k < s.length; ++k) image[p + k] = replacement[k];
        break;
      }
    }
  }
}

__attribute__((no_sanitize("address", "undefined", "coverage"))) std::int32_t plainFind(
    const std::uint8_t* image, const std::uint8_t* pattern, std::size_t length) {
  for (std::size_t p = 0; p + length <= kImageSize; ++p) {
    std::size_t i = 0;
    while (i < length && image[p + i] == pattern[i]) ++i;
    if (i == length) return static_cast<std::int32_t>(p);
  }
  return engine::kNotFound;
}

std::uint8_t image[kImageSize];
std::uint8_t expected[kImageSize];
std::uint8_t scratch[kImageSize];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int format = data[0] % engine::kFormatCount + 1;
  const std::size_t at =
      (static_cast<std::size_t>(data[1]) | static_cast<std::size_t>(data[2]) << 8) % kImageSize;
  std::memset(image, 0, sizeof image);
  const std::size_t n = size - 3 < kImageSize - at ? size - 3 : kImageSize - at;
  std::memcpy(image + at, data + 3, n);

  using engine::search::Way;
  for (int slot = 0; slot < engine::kSlotCount; ++slot) {
    const auto p = engine::patternOf(slot);
    const std::int32_t first = plainFind(image, p.data(), p.size());
    for (Way w : {Way::Memchr, Way::Vector, Way::Sse2, Way::Avx2}) {
      if (engine::search::available(w) &&
          engine::search::findWith(w, image, p.data(), p.size()) != first) {
        __builtin_trap();
      }
    }
  }

  std::memcpy(expected, image, sizeof image);
  plainApply(expected, format);
  std::uint8_t* const before = scratch;
  std::memcpy(before, image, sizeof image);
  const engine::PatchReport report =
      engine::applyPatchSet(engine::Image(image, kImageSize), format);
  if (std::memcmp(image, expected, sizeof image) != 0) __builtin_trap();
  const bool changed = std::memcmp(before, image, sizeof image) != 0;
  if (engine::changedAnything(engine::ConstImage(image, kImageSize), report) != changed) {
    __builtin_trap();
  }
  return 0;
}
