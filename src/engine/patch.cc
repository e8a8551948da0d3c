// SPDX-License-Identifier: MIT
#include "engine/patch.h"

#include <cstring>

#include "engine/search.h"

namespace engine {
namespace {

// The lengths add up to 181 bytes. Slot 5 alone has 21; the sixteen-byte rows of kPatterns are
// padded with zeros that are no part of the pattern, so matching and copying have to go by this
// length.
constexpr std::uint8_t kLength[kSlotCount] = {16, 16, 16, 16, 16, 21, 16, 16, 16, 16, 16};

// Adds up the lengths of the slots before this one: slot 5 starts at 5 * 16 = 80 and slot 6 at 80
// + 21 = 101. The result is a byte, so the sum must stay below 256.
constexpr std::uint8_t offsetOf(int slot) {
  int offset = 0;
  for (int k = 0; k < slot; ++k) offset += kLength[k];
  return static_cast<std::uint8_t>(offset);
}

// The patterns as the installed 80 by 25 drivers hold them.
constexpr std::uint8_t kPatterns[kSlotCount][kMaxPatternLength] = {
    {0x80, 0x80, 0x00, 0x00, 0x00, 0x78, 0x78, 0x78, 0x78, 0x00, 0x00, 0x50, 0x00, 0x19, 0x00,
     0x0F},
    {0x26, 0x88, 0x05, 0x2E, 0xA0, 0x88, 0x00, 0x32, 0xE4, 0xCD, 0x10, 0x58, 0x26, 0x88, 0x05,
     0xC3},
    {0x50, 0x00, 0x19, 0x00, 0x07, 0x00, 0x50, 0x00, 0x19, 0x00, 0x07, 0x00, 0x50, 0x00, 0x19,
     0x00},
    {0x50, 0x00, 0x19, 0x00, 0x03, 0x00, 0x50, 0x00, 0x19, 0x00, 0x07, 0x00, 0x50, 0x00, 0x19,
     0x00},
    {0xAB, 0xE2, 0xF6, 0x1F, 0xCB, 0x2E, 0xA0, 0x87, 0x00, 0x32, 0xE4, 0xCD, 0x10, 0xCB, 0xE9,
     0xE6},
    {0xC6, 0x02, 0x2E, 0x8B, 0x04, 0x2E, 0xA3, 0x40, 0x00, 0x83, 0xC6,
     0x02, 0x2E, 0x8B, 0x04, 0x2E, 0xA3, 0x42, 0x00, 0x2E, 0xC7},
    {0xC7, 0x06, 0xA4, 0x00, 0x50, 0x00, 0x2E, 0xD1, 0x26, 0xA4, 0x00, 0xD1, 0xE2, 0x2E, 0x29,
     0x16},
    {0x49, 0x2E, 0xC7, 0x06, 0xA4, 0x00, 0x60, 0xFF, 0xD1, 0xE2, 0x2E, 0x01, 0x16, 0xA4, 0x00,
     0xD1},
    {0xC7, 0x06, 0xA4, 0x00, 0xA0, 0x00, 0x2E, 0x29, 0x16, 0xA4, 0x00, 0xB8, 0x50, 0x00, 0xF7,
     0xE6},
    {0xA4, 0x00, 0x60, 0xFF, 0xD1, 0xE2, 0x2E, 0x01, 0x16, 0xA4, 0x00, 0xB8, 0x50, 0x00, 0xF7,
     0xE6},
    {0xE2, 0xF6, 0x1F, 0xCB, 0x2E, 0xB0, 0x50, 0x90, 0x32, 0xE4, 0xCD, 0x10, 0xCB, 0xE9, 0xE6,
     0x07},
};

constexpr PatchSlot makeSlot(int slot, const char* what) {
  PatchSlot s{};
  s.length = kLength[slot];
  for (std::size_t i = 0; i < kMaxPatternLength; ++i) s.pattern[i] = kPatterns[slot][i];
  s.offset = offsetOf(slot);
  s.what = what;
  return s;
}

// Where a replacement differs from its slot's pattern: at byte `at` of
// slot `slot` (0-based) goes `value`, or the format's mode or row count.
// Slot 6's row load becomes a constant only outside the 25-row formats,
// and slot 5's second mode switch changes in format 5 alone.
enum What : std::uint8_t {
  kValue,
  kMode,
  kRows,
  kTallValue,  // `value`, but for 25 rows
  kTallRows,   // the row count, but for 25 rows
  // Written only for kConstantSwitchFormat; elsewhere the pattern's byte stays.
  kConstantSwitchValue,
};

// `at` must lie within the slot's length, since applyEdits does not check it. `value` is ignored
// for kMode, kRows and kTallRows, hence the zeros in the table.
struct Edit {
  std::uint8_t slot;
  std::uint8_t at;
  What what;
  std::uint8_t value;
};

// No byte is listed twice, so the order is free. Widths go from 50h (80) to 84h (132). Strides
// count two bytes a column: 00A0h (160) becomes 0108h (264), and FF60h (-160) becomes FEF8h
// (-264), low byte first. In slot 5 a three-byte load, 2E 8B 04, becomes B8 and a 16-bit constant,
// also three bytes, so the code after it does not move.
constexpr Edit kEdits[] = {
    {0, 11, kValue, 0x84},
    {0, 13, kRows, 0},
    {1, 3, kValue, 0x90},
    {1, 4, kValue, 0xB0},
    {1, 5, kMode, 0},
    {1, 6, kValue, 0x90},
    {2, 4, kMode, 0},
    {2, 6, kValue, 0x84},
    {2, 8, kRows, 0},
    {2, 10, kMode, 0},
    {2, 12, kValue, 0x84},
    {2, 14, kRows, 0},
    {3, 10, kMode, 0},
    {3, 12, kValue, 0x84},
    {3, 14, kRows, 0},
    {4, 6, kConstantSwitchValue, 0xB0},
    {4, 7, kConstantSwitchValue, 0x50},
    {4, 8, kConstantSwitchValue, 0x90},
    {5, 2, kValue, 0xB8},
    {5, 3, kValue, 0x84},
    {5, 4, kValue, 0x00},
    {5, 12, kTallValue, 0xB8},
    {5, 13, kTallRows, 0},
    {5, 14, kTallValue, 0x00},
    {6, 4, kValue, 0x84},
    {7, 6, kValue, 0xF8},
    {7, 7, kValue, 0xFE},
    {8, 4, kValue, 0x08},
    {8, 5, kValue, 0x01},
    {8, 12, kValue, 0x84},
    {9, 2, kValue, 0xF8},
    {9, 3, kValue, 0xFE},
    {9, 12, kValue, 0x84},
    {10, 5, kValue, 0xA0},
    {10, 6, kValue, 0x87},
    {10, 7, kValue, 0x00},
};

struct PatchSets {
  PatchSet set[kFormatCount];
};

// Built when first asked for rather than stored: TRELVAN.EXE keeps the
// edits, not eight sets.
PatchSets buildSets() {
  // Left uninitialized because buildSet fills every byte of each set.
  PatchSets sets;
  for (int format = 1; format <= kFormatCount; ++format) {
    buildSet(targetOf(format), sets.set[format - 1]);
  }
  return sets;
}

// `format` counts from 1 and is not checked: 0 or a number above kFormatCount would index outside
// the array.
const PatchSet& setOf(int format) {
  static const PatchSets sets = buildSets();
  return sets.set[format - 1];
}

// Ties the sum of kLength to the size of a set, so that buildSet neither overruns it nor leaves a
// tail unwritten.
static_assert(offsetOf(kSlotCount) == kPatchSetLength);

}  // namespace

// Constant-initialized, so the table is ready before any constructor or other start-up code runs.
constinit const PatchSlot kSlots[kSlotCount] = {
    makeSlot(0, "screen-size record"),
    makeSlot(1, "first mode switch"),
    makeSlot(2, "mode table entries"),
    makeSlot(3, "second mode table entry"),
    makeSlot(4, "second mode switch"),
    makeSlot(5, "screen-size loader"),
    makeSlot(6, "row width"),
    makeSlot(7, "backward row stride"),
    makeSlot(8, "row stride and width"),
    makeSlot(9, "second backward row stride"),
    makeSlot(10, "constant mode 50h switch"),
};

namespace {

// Writes slot `slot`'s replacement for `target` into `bytes` (the pattern's
// length), marking in `modeAt` and `rowsAt` the bytes that hold the mode
// and the rows.
void applyEdits(int slot, Target target, std::uint8_t* bytes, std::uint32_t& modeAt,
                std::uint32_t& rowsAt) {
  const bool tall = target.rows != kFewestRows;
  const bool constantSwitch = formatOf(target) == kConstantSwitchFormat;
  // Starting from the pattern means that a byte without an edit, or with one that does not apply
  // to this target, is written back as it was found.
  std::memcpy(bytes, kSlots[slot].pattern, kSlots[slot].length);
  modeAt = rowsAt = 0;
  for (const Edit& e : kEdits) {
    if (e.slot != slot) continue;
    std::uint8_t& byte = bytes[e.at];
    // One bit for each byte of the slot. For slot 2 the mode goes to bytes 4 and 10, giving modeAt
    // 410h, and the rows to bytes 8 and 14, giving rowsAt 4100h.
    const std::uint32_t bit = 1u << e.at;
    switch (e.what) {
      case kValue:
        byte = e.value;
        break;
      case kMode:
        byte = target.mode;
        modeAt |= bit;
        break;
      case kRows:
        byte = target.rows;
        rowsAt |= bit;
        break;
      case kTallValue:
        if (tall) byte = e.value;
        break;
      case kTallRows:
        if (tall) byte = target.rows;
        // Marked only when the row count was really written; with 25 rows this byte is still an
        // instruction byte of the pattern.
        if (tall) rowsAt |= bit;
        break;
      case kConstantSwitchValue:
        if (constantSwitch) byte = e.value;
        break;
    }
  }
}

}  // namespace

// Lays the replacements end to end at the slots' offsets. The two masks are needed only by
// slotTemplate and are dropped here.
void buildSet(Target target, PatchSet& set) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    std::uint32_t modeAt, rowsAt;
    applyEdits(slot, target, set.bytes + kSlots[slot].offset, modeAt, rowsAt);
  }
}

// Bytes of `out` past the slot's length are not written.
void slotTemplate(int slot, Target target, SlotTemplate& out) {
  applyEdits(slot, target, out.bytes, out.modeAt, out.rowsAt);
}

// The span points into the static sets, so it stays valid after the call.
std::span<const std::uint8_t> replacementFor(int format, int slot) {
  return {setOf(format).bytes + kSlots[slot].offset, kSlots[slot].length};
}

std::span<const std::uint8_t> patternOf(int slot) {
  return {kSlots[slot].pattern, kSlots[slot].length};
}

// The caller must make sure that position + length stays inside the image; nothing is checked
// here.
bool windowMatches(ConstImage image, std::size_t position, const std::uint8_t* pattern,
                   std::size_t length) {
  return std::memcmp(image.data() + position, pattern, length) == 0;
}

std::int32_t findFirst(ConstImage image, const std::uint8_t* pattern, std::size_t length) {
  return search::findWith(search::best(), image.data(), pattern, length);
}

// Changes the first match only. When there is none, the image and `before` stay untouched, so
// `before` means something only beside a found position.
std::int32_t replaceFirst(Image image, const PatchSlot& slot, const std::uint8_t* replacement,
                          std::uint8_t* before) {
  const std::int32_t position = findFirst(image, slot.pattern, slot.length);
  if (position == kNotFound) return position;
  // Has to come before the write below, which destroys these bytes.
  if (before != nullptr) std::memcpy(before, image.data() + position, slot.length);
  std::memcpy(image.data() + position, replacement, slot.length);
  return position;
}

namespace {

PatchReport applySet(Image image, const PatchSet& set) {
  PatchReport report{};
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const PatchSlot& s = kSlots[slot];
    // Each search sees what earlier slots wrote, so matches can overlap. Where slot 4 has written
    // B0 50 90 at 1000 and a 07 follows its sixteen bytes, slot 10's pattern matches at 1001, and
    // its `before` then holds slot 4's output, not the original.
    report.position[slot] = replaceFirst(image, s, set.bytes + s.offset, report.before[slot]);
  }
  return report;
}

}  // namespace

PatchReport applyPatchSet(Image image, int format) {
  return applySet(image, setOf(format));
}

// Builds the set on the stack for this one call instead of taking it from the stored formats.
PatchReport applyPatchSet(Image image, Target target) {
  PatchSet set;
  buildSet(target, set);
  return applySet(image, set);
}

// Bit n stands for 0-based slot n; 0 means that no required place is missing. The two slots
// skipped below may be absent without being reported.
unsigned missingPlaces(const PatchReport& report) {
  unsigned missing = 0;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (slot == kFormat5Slot || slot == kRepairSlot) continue;
    if (report.position[slot] == kNotFound) missing |= 1u << slot;
  }
  return missing;
}

namespace {

// The slot (0-based) of the first write of the run that covered `position`,
// or -1 when no write did; with `count`, among the first `count` only.
int firstWriteOver(const PatchReport& report, std::size_t position, int count = kSlotCount) {
  for (int i = 0; i < count; ++i) {
    // Turns the i-th write into its slot: a backwards run wrote the highest slot first.
    const int slot = report.backwards ? kSlotCount - 1 - i : i;
    const std::int32_t at = report.position[slot];
    if (at != kNotFound && position >= static_cast<std::size_t>(at) &&
        position < static_cast<std::size_t>(at) + kSlots[slot].length) {
      return slot;
    }
  }
  return -1;
}

}  // namespace

std::uint8_t byteBefore(ConstImage image, const PatchReport& report, std::size_t position) {
  // A byte's first write saw what the image held before the run.
  const int slot = firstWriteOver(report, position);
  if (slot < 0) return image[position];
  return report.before[slot][position - static_cast<std::size_t>(report.position[slot])];
}

// Needs the image as the run left it. Each byte is compared once, at its first write, so a byte
// changed and then changed back does not count: with slot 4 at 1000 and slot 10 at 1001, byte 1006
// goes from A0 to B0 and back to A0.
bool changedAnything(ConstImage image, const PatchReport& report) {
  for (int i = 0; i < kSlotCount; ++i) {
    const int slot = report.backwards ? kSlotCount - 1 - i : i;
    const std::int32_t at = report.position[slot];
    if (at == kNotFound) continue;
    for (std::size_t b = 0; b < kSlots[slot].length; ++b) {
      const std::size_t position = static_cast<std::size_t>(at) + b;
      // Passing `i` asks only about earlier writes; a byte one of them covered was already
      // compared with its true original.
      if (firstWriteOver(report, position, i) < 0 && image[position] != report.before[slot][b]) {
        return true;
      }
    }
  }
  return false;
}

// With the same overlap, slot 10 first restores slot 4's output and slot 4 then restores the
// original. The other order would leave slot 4's bytes in the image.
void undoRun(Image image, const PatchReport& report) {
  // The last write first, so that each slot puts back what it found.
  for (int i = kSlotCount - 1; i >= 0; --i) {
    const int slot = report.backwards ? kSlotCount - 1 - i : i;
    const std::int32_t at = report.position[slot];
    if (at != kNotFound) std::memcpy(image.data() + at, report.before[slot], kSlots[slot].length);
  }
}

}  // namespace engine
