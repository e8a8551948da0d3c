// SPDX-License-Identifier: MIT
// The search-and-replace engine that turns the 80-column IBM Enhanced drivers
// inside a 123.SET image into a 132-column text mode: one of the eight
// formats (the menu's six, and two that DOSBox shows as installed), or any
// mode by its number and rows.
//
// Everything here is constant data and plain functions over a caller's
// buffer: nothing is allocated, nothing is thrown, and nothing outside the
// C++ standard library is used.
#ifndef TRELVAN_ENGINE_PATCH_H_
#define TRELVAN_ENGINE_PATCH_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

// Bytes of 123.SET that the drivers occupy and that the engine works on.
inline constexpr std::size_t kImageSize = 32768;
inline constexpr int kSlotCount = 11;
// The formats by number; the dialogue's menu offers the first six.
inline constexpr int kFormatCount = 8;
inline constexpr int kMenuFormatCount = 6;
inline constexpr std::size_t kMaxPatternLength = 21;
// All eleven replacements of one format, end to end.
inline constexpr std::size_t kPatchSetLength = 181;

using Image = std::span<std::uint8_t, kImageSize>;
using ConstImage = std::span<const std::uint8_t, kImageSize>;

// One of the eleven places of the installed 80-column drivers. Its lead
// byte, which every search tests before the full compare, is pattern[0].
struct PatchSlot {
  std::uint8_t length;  // 16 or 21
  std::uint8_t pattern[kMaxPatternLength];
  std::uint8_t offset;  // where this slot's replacement starts in a PatchSet
  const char* what;     // what the place is, for messages
};

// One format's eleven replacements; slot k's is bytes[offset, offset+length).
struct PatchSet {
  std::uint8_t bytes[kPatchSetLength];
};

// What a conversion is for: a 132-column text mode, by the number the
// BIOS sets it with, and its rows.
struct Target {
  std::uint8_t mode;
  std::uint8_t rows;
  friend constexpr bool operator==(const Target&, const Target&) = default;
};

// The modes and rows a target may have: the video BIOS's mode numbers past
// the standard ones, and up to the rows of 132 columns that fill the 32 KB
// text window at B800h.
inline constexpr int kLowestMode = 0x14;
inline constexpr int kHighestMode = 0x7F;
inline constexpr int kFewestRows = 25;
inline constexpr int kMostRows = 124;

constexpr bool isTarget(int mode, int rows) {
  return mode >= kLowestMode && mode <= kHighestMode && rows >= kFewestRows && rows <= kMostRows;
}

// A 132-column screen format, numbered 1 to 8; 1 to 6 as on the menu.
struct ScreenFormat {
  const char* adapter;  // "VGA/EGA", "Mono" or "SVGA"
  int columns;
  int rows;
  std::uint8_t mode;  // BIOS video mode
};

// The slots in the order they are applied.
extern const PatchSlot kSlots[kSlotCount];
// kFormats[f - 1] is format f. In the header, so that a text that names
// the formats can be put together as the program is compiled.
inline constexpr ScreenFormat kFormats[kFormatCount] = {
    {"VGA/EGA", 132, 25, 0x23}, {"VGA/EGA", 132, 44, 0x22}, {"VGA/EGA", 132, 28, 0x24},
    {"Mono", 132, 44, 0x52},    {"Mono", 132, 25, 0x50},    {"Mono", 132, 28, 0x51},
    {"SVGA", 132, 25, 0x55},    {"SVGA", 132, 43, 0x54},
};

// True when format is a number from 1 to 8.
constexpr bool isFormat(int format) {
  return format >= 1 && format <= kFormatCount;
}

// Format `format`'s target.
constexpr Target targetOf(int format) {
  const ScreenFormat& f = kFormats[format - 1];
  return {f.mode, static_cast<std::uint8_t>(f.rows)};
}
// The format whose target this is, or 0 for a mode by number only.
constexpr int formatOf(Target target) {
  for (int format = 1; format <= kFormatCount; ++format) {
    if (targetOf(format) == target) return format;
  }
  return 0;
}

// The replacements for `target`: the templates with its mode and rows.
// Slot 5's second mode switch loads a constant in format 5 alone; slot 6
// loads the rows as a constant where there are more than 25.
void buildSet(Target target, PatchSet& set);

// Slot `slot`'s replacement for `target` with the bytes that hold the
// target's mode or rows marked (bit i for byte i), for reading converted
// places back whatever their target.
struct SlotTemplate {
  std::uint8_t bytes[kMaxPatternLength];
  std::uint32_t modeAt;
  std::uint32_t rowsAt;
};
void slotTemplate(int slot, Target target, SlotTemplate& out);

// Slot `slot`'s (0-based) replacement in format `format` (1 to 8).
std::span<const std::uint8_t> replacementFor(int format, int slot);
std::span<const std::uint8_t> patternOf(int slot);

// What a search gives where a pattern does not occur.
inline constexpr std::int32_t kNotFound = -1;

// What one run over an image did, slot by slot: where it wrote (or
// kNotFound) and the bytes that were there before that write. Slots are
// applied in increasing order, or from the last down when `backwards`.
struct PatchReport {
  std::int32_t position[kSlotCount];
  std::uint8_t before[kSlotCount][kMaxPatternLength];
  bool backwards;
};

// The two places with a role of their own: the one that only format 5
// changes (its second mode switch), and the one that repairs a second mode
// switch left in its constant-50h form. Neither is required of a set.
inline constexpr int kFormat5Slot = 4;
// The format whose second mode switch loads its mode as a constant.
inline constexpr int kConstantSwitchFormat = 5;
inline constexpr int kRepairSlot = 10;

// Slots whose place the 80-column drivers must hold (all but the two above)
// and that the run did not find, as a bit set: bit k for slot k (0-based).
unsigned missingPlaces(const PatchReport& report);

// True when `image`, after the run that `report` describes, differs from what
// it was before that run.
bool changedAnything(ConstImage image, const PatchReport& report);

// The byte that `image`, as the run that `report` describes left it, held at
// `position` before that run.
std::uint8_t byteBefore(ConstImage image, const PatchReport& report, std::size_t position);

// Puts back what the run that `report` describes found, given the image as
// that run left it.
void undoRun(Image image, const PatchReport& report);

// True when image[position, position + length) equals pattern. The caller
// keeps position + length within the image.
bool windowMatches(ConstImage image, std::size_t position, const std::uint8_t* pattern,
                   std::size_t length);

// Looks for the lowest position at which `pattern` (length bytes, at most the
// image's size) lies wholly inside the image; returns it or kNotFound.
std::int32_t findFirst(ConstImage image, const std::uint8_t* pattern, std::size_t length);

// Overwrites the first occurrence of slot's pattern with `replacement` (as
// long as the pattern); `before`, when given, receives the bytes that were
// there. Returns the position written, or kNotFound when the pattern does
// not occur and the image is unchanged.
std::int32_t replaceFirst(Image image, const PatchSlot& slot, const std::uint8_t* replacement,
                          std::uint8_t* before = nullptr);

// Applies format's eleven replacements in slot order, each search starting
// afresh at position 0 over what earlier slots wrote. format must be 1 to 8.
PatchReport applyPatchSet(Image image, int format);
// The same for any target (isTarget holds).
PatchReport applyPatchSet(Image image, Target target);

}  // namespace engine

#endif  // TRELVAN_ENGINE_PATCH_H_
