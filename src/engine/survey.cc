// SPDX-License-Identifier: MIT
#include "engine/survey.h"

#include <bit>
#include <cstring>

namespace engine {
namespace {

// A slot's replacement for any target, and what the form tells by itself.
struct Form {
  SlotTemplate t;
  Fit implies;
  bool tall;  // holds rows other than 25 only
};

// A slot's converted forms: one, or two for the screen-size loader (more
// than 25 rows, or 25). The second mode switch has one, format 5's, and the
// repair slot none.
struct Forms {
  Form form[2];
  int count;
};

// Made anew for each search: a few dozen bytes, where keeping them all
// would cost TRELVAN.EXE a kilobyte of its segment.
[[gnu::noinline]] Forms formsOf(int slot) {
  Forms forms{};
  if (slot == kRepairSlot) return forms;
  Form& first = forms.form[forms.count++];
  if (slot == kFormat5Slot) {
    // Only format 5 writes the second mode switch.
    const Target five = targetOf(kConstantSwitchFormat);
    slotTemplate(slot, five, first.t);
    first.t.modeAt = first.t.rowsAt = 0;
    first.implies = {five.mode, five.rows};
    return forms;
  }
  // Any mode, and rows other than 25 so that the rows show wherever a
  // template holds them.
  constexpr Target kProbe{kLowestMode, kFewestRows + 1};
  slotTemplate(slot, kProbe, first.t);
  // The row loader loads the rows as a constant only where there are more
  // than 25; with 25 it keeps loading them from the table.
  Form low{};
  slotTemplate(slot, {kProbe.mode, kFewestRows}, low.t);
  const std::uint32_t marked = first.t.modeAt | first.t.rowsAt;
  for (int i = 0; i < kSlots[slot].length; ++i) {
    if ((marked >> i & 1) == 0 && low.t.bytes[i] != first.t.bytes[i]) {
      first.tall = true;
      low.t.rowsAt = 0;
      low.implies.rows = kFewestRows;
      forms.form[forms.count++] = low;
      break;
    }
  }
  return forms;
}

// What `form` at `at` says, when the image holds it there.
[[gnu::noinline]] bool holds(ConstImage image, std::size_t at, int slot, const Form& form,
                             Fit& says) {
  says = form.implies;
  for (int i = 0; i < kSlots[slot].length; ++i) {
    const std::uint8_t byte = image[at + static_cast<std::size_t>(i)];
    std::int16_t* value = (form.t.modeAt >> i & 1) != 0   ? &says.mode
                          : (form.t.rowsAt >> i & 1) != 0 ? &says.rows
                                                          : nullptr;
    if (value == nullptr) {
      if (byte != form.t.bytes[i]) return false;
    } else if (*value < 0) {
      *value = byte;
    } else if (*value != byte) {
      return false;
    }
  }
  if (form.t.modeAt != 0 && (says.mode < kLowestMode || says.mode > kHighestMode)) return false;
  if (form.t.rowsAt != 0 && (says.rows < kFewestRows || says.rows > kMostRows)) return false;
  return !form.tall || says.rows != kFewestRows;
}

// True when what two sources say of a target can be the same target.
bool agree(const Fit& x, const Fit& y) {
  return (x.mode < 0 || y.mode < 0 || x.mode == y.mode) &&
         (x.rows < 0 || y.rows < 0 || x.rows == y.rows);
}

void merge(Fit& into, const Fit& from) {
  if (into.mode < 0) into.mode = from.mode;
  if (into.rows < 0) into.rows = from.rows;
}

// Whether a place must be left where it is when each place is turned back
// on its own: format 5's second mode switch followed by 07h is also the
// constant form that the repair slot finds in drivers never converted.
bool uncertain(ConstImage image, std::size_t at, int slot) {
  const std::size_t after = at + kSlots[slot].length;
  return slot == kFormat5Slot && after < kImageSize && image[after] == 0x07;
}

// The first place from `from` on in one of the slot's converted forms that
// agrees with `with`; skips uncertain places when `certainOnly`.
Converted findConverted(ConstImage image, int slot, std::size_t from, const Fit& with,
                        bool certainOnly = false) {
  const Forms forms = formsOf(slot);
  if (forms.count == 0) return {};
  const std::size_t length = kSlots[slot].length;
  const std::uint8_t lead = forms.form[0].t.bytes[0];
  for (std::size_t at = from; at + length <= kImageSize; ++at) {
    const void* next = std::memchr(image.data() + at, lead, kImageSize - length + 1 - at);
    if (next == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - image.data());
    for (int k = 0; k < forms.count; ++k) {
      Fit says;
      if (!holds(image, at, slot, forms.form[k], says) || !agree(says, with)) continue;
      if (certainOnly && uncertain(image, at, slot)) continue;
      return {static_cast<std::int32_t>(at), says};
    }
  }
  return {};
}

}  // namespace

Survey surveyImage(ConstImage image) {
  Survey survey{};
  for (int slot = 0; slot < kSlotCount; ++slot) {
    SlotSurvey& s = survey.slot[slot];
    s.original = findFirst(image, kSlots[slot].pattern, kSlots[slot].length);
    if (slot == kRepairSlot) continue;
    s.converted = findConverted(image, slot, 0, Fit{});
    if (s.converted.at == kNotFound) continue;
    // A later converted place that cannot be of the same target.
    const Fit first = s.converted.says;
    for (Converted c = s.converted; c.at != kNotFound;
         c = findConverted(image, slot, static_cast<std::size_t>(c.at) + 1, Fit{})) {
      if (!agree(c.says, first)) {
        s.disagrees = true;
        break;
      }
    }
  }
  return survey;
}

unsigned formatsFitting(const Fit& fit) {
  unsigned formats = 0;
  for (int format = 1; format <= kFormatCount; ++format) {
    const Target t = targetOf(format);
    if (agree(fit, {t.mode, t.rows})) formats |= 1u << (format - 1);
  }
  return formats;
}

int onlyFormatIn(unsigned formats) {
  if (formats == 0 || (formats & (formats - 1)) != 0) return 0;
  return std::countr_zero(formats) + 1;
}

Assessment assess(const Survey& survey) {
  bool anyOriginal = false;
  bool consistent = true;
  Assessment a{Verdict::Ready, Fit{}, false, 0};
  for (int slot = 0; slot < kRepairSlot; ++slot) {
    const SlotSurvey& s = survey.slot[slot];
    const bool converted = s.converted.at != kNotFound;
    if (converted) {
      a.anyConverted = true;
      consistent = consistent && !s.disagrees && agree(a.fit, s.converted.says);
      merge(a.fit, s.converted.says);
    }
    if (slot == kFormat5Slot) continue;  // what all formats but 5 leave there
    if (s.original != kNotFound) anyOriginal = true;
    if (s.original == kNotFound && !converted) a.missing |= 1u << slot;
  }
  if (!a.anyConverted) {
    a.verdict = anyOriginal ? Verdict::Ready : Verdict::NoDrivers;
  } else {
    a.verdict = anyOriginal || !consistent ? Verdict::Mixed : Verdict::Converted;
  }
  if (a.verdict != Verdict::Converted) a.fit = Fit{};
  return a;
}

UndoChoice undoImage(Image image) {
  const Assessment a = assess(surveyImage(image));
  UndoChoice choice;
  if (!a.anyConverted) return choice;
  choice.placeByPlace = a.verdict != Verdict::Converted;
  choice.fit = a.fit;
  PatchReport& report = choice.report;
  report.backwards = true;
  for (std::int32_t& at : report.position) at = kNotFound;
  for (int slot = kRepairSlot - 1; slot >= 0; --slot) {
    const Converted c = findConverted(image, slot, 0, choice.fit, choice.placeByPlace);
    if (c.at == kNotFound) continue;
    const std::size_t length = kSlots[slot].length;
    std::memcpy(report.before[slot], image.data() + c.at, length);
    std::memcpy(image.data() + c.at, kSlots[slot].pattern, length);
    report.position[slot] = c.at;
    choice.places |= 1u << slot;
  }
  choice.turned = choice.places != 0;
  return choice;
}

}  // namespace engine
