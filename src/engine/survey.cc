// SPDX-License-Identifier: MIT
#include "engine/survey.h"

#include <bit>
#include <cstring>
#include <initializer_list>

namespace patch {
namespace {

bool leavesAsItWas(int format, int slot) {
  const auto r = replacementFor(format, slot);
  return std::memcmp(r.data(), kSlots[slot].pattern, r.size()) == 0;
}

// True when no other format writes the same bytes into this slot.
bool onlyThisFormat(int format, int slot) {
  if (leavesAsItWas(format, slot)) return false;
  const auto mine = replacementFor(format, slot);
  for (int other = 1; other <= kFormatCount; ++other) {
    if (other != format &&
        std::memcmp(replacementFor(other, slot).data(), mine.data(), mine.size()) == 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

Survey surveyImage(ConstImage image) {
  Survey survey{};
  for (int slot = 0; slot < kSlotCount; ++slot) {
    SlotSurvey& s = survey.slot[slot];
    s.original = findFirst(image, kSlots[slot].pattern, kSlots[slot].length);
    for (int format = 1; format <= kFormatCount; ++format) {
      s.converted[format - 1] =
          leavesAsItWas(format, slot)
              ? kNotFound
              : findFirst(image, replacementFor(format, slot).data(), kSlots[slot].length);
    }
  }
  return survey;
}

unsigned formatsEvidenced(const Survey& survey) {
  unsigned formats = 0;
  for (int slot = 0; slot < kRepairSlot; ++slot) {
    for (int format = 1; format <= kFormatCount; ++format) {
      if (onlyThisFormat(format, slot) && survey.slot[slot].converted[format - 1] != kNotFound) {
        formats |= 1u << (format - 1);
      }
    }
  }
  return formats;
}

unsigned formatsConsistent(const Survey& survey) {
  unsigned formats = 0;
  for (int format = 1; format <= kFormatCount; ++format) {
    bool writesSomething = false;
    bool fits = true;
    for (int slot = 0; slot < kRepairSlot && fits; ++slot) {
      const SlotSurvey& s = survey.slot[slot];
      if (s.converted[format - 1] != kNotFound) writesSomething = true;
      for (int other = 1; other <= kFormatCount && fits; ++other) {
        if (s.converted[other - 1] == kNotFound) continue;
        fits = std::memcmp(replacementFor(other, slot).data(), replacementFor(format, slot).data(),
                           kSlots[slot].length) == 0;
      }
    }
    if (writesSomething && fits) formats |= 1u << (format - 1);
  }
  return formats;
}

int onlyFormatIn(unsigned formats) {
  if (formats == 0 || (formats & (formats - 1)) != 0) return 0;
  return std::countr_zero(formats) + 1;
}

Assessment assess(const Survey& survey) {
  bool anyOriginal = false;
  bool anyConverted = false;
  unsigned missing = 0;
  for (int slot = 0; slot < kRepairSlot; ++slot) {
    const SlotSurvey& s = survey.slot[slot];
    bool converted = false;
    for (std::int32_t at : s.converted) converted = converted || at != kNotFound;
    anyConverted = anyConverted || converted;
    if (slot == kFormat5Slot) continue;  // what five of the formats leave there
    if (s.original != kNotFound) anyOriginal = true;
    if (s.original == kNotFound && !converted) missing |= 1u << slot;
  }
  if (!anyConverted) return {anyOriginal ? Verdict::Ready : Verdict::NoDrivers, 0, 0, missing};
  const unsigned formats = formatsConsistent(survey);
  if (anyOriginal || formats == 0) return {Verdict::Mixed, 0, 0, missing};
  return {Verdict::Converted, onlyFormatIn(formats), formats, missing};
}

PatchReport undoPatchSet(Image image, int format) {
  PatchReport report{};
  report.backwards = true;
  for (std::int32_t& at : report.position) at = kNotFound;
  for (int slot = kRepairSlot - 1; slot >= 0; --slot) {
    if (leavesAsItWas(format, slot)) continue;
    const auto replacement = replacementFor(format, slot);
    const std::int32_t at = findFirst(image, replacement.data(), replacement.size());
    if (at == kNotFound) continue;
    std::memcpy(report.before[slot], image.data() + at, kSlots[slot].length);
    std::memcpy(image.data() + at, kSlots[slot].pattern, kSlots[slot].length);
    report.position[slot] = at;
  }
  return report;
}

namespace {

// What `image` would hold had undoPatchSet run with the writes of `other`
// instead of those of `run` that left it as it is: the byte at `position`.
std::uint8_t otherResult(ConstImage image, const PatchReport& run, const PatchReport& other,
                         std::size_t position) {
  // Turning back runs from the last slot down, so the lowest slot that
  // wrote a byte wrote it last.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const std::int32_t at = other.position[slot];
    if (at != kNotFound && position >= static_cast<std::size_t>(at) &&
        position < static_cast<std::size_t>(at) + kSlots[slot].length) {
      return kSlots[slot].pattern[position - static_cast<std::size_t>(at)];
    }
  }
  return byteBefore(image, run, position);
}

// True when `image`, turned back by `run`, equals what `other` would give.
bool sameResult(ConstImage image, const PatchReport& run, const PatchReport& other) {
  for (const PatchReport* r : {&run, &other}) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
      const std::int32_t at = r->position[slot];
      if (at == kNotFound) continue;
      for (std::size_t b = 0; b < kSlots[slot].length; ++b) {
        const std::size_t position = static_cast<std::size_t>(at) + b;
        if (image[position] != otherResult(image, run, other, position)) return false;
      }
    }
  }
  return true;
}

}  // namespace

UndoChoice undoImage(Image image) {
  const Survey survey = surveyImage(image);
  UndoChoice choice{};
  choice.fits = formatsConsistent(survey);
  choice.evidenced = formatsEvidenced(survey);
  if (choice.fits == 0) return choice;
  const int first = onlyFormatIn(choice.fits & (~choice.fits + 1));
  choice.report = undoPatchSet(image, first);
  for (int format = first + 1; format <= kFormatCount; ++format) {
    if ((choice.fits & (1u << (format - 1))) == 0) continue;
    undoRun(image, choice.report);
    const PatchReport other = undoPatchSet(image, format);
    const bool same = sameResult(image, other, choice.report);
    undoRun(image, other);
    choice.report = undoPatchSet(image, first);
    if (!same) {
      undoRun(image, choice.report);
      return choice;
    }
  }
  choice.format = first;
  return choice;
}

}  // namespace patch
