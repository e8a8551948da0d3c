// SPDX-License-Identifier: MIT
#include "dos/display.h"

#include <cstdint>

#include "core/report.h"
#include "dos/dos.h"
#include "engine/patch.h"

namespace dos {

void testDisplay(core::Sink& out) {
  constexpr int kModes = engine::kHighestMode - engine::kLowestMode + 1;
  static core::ModeSeen seen[kModes];
  const std::uint8_t mode = dos::videoMode();
  const unsigned height = dos::biosCharacterHeight();
  const bool vga = dos::vgaPresent();
  const std::uint8_t options = dos::modeSetOptions();
  // The scan lines the font's rows take: 200, 350 or 400.
  const unsigned lines = dos::biosRows() * height;
  for (int i = 0; i < kModes; ++i) {
    const auto tried = static_cast<std::uint8_t>(engine::kLowestMode + i);
    dos::setVideoMode(tried);
    core::ModeSeen& m = seen[i];
    m.mode = tried;
    // A BIOS that lacks the mode leaves the last one set.
    m.set = dos::videoMode() == tried;
    m.columns = static_cast<std::uint16_t>(dos::biosColumns());
    m.rows = static_cast<std::uint16_t>(dos::biosRows());
    m.text = true;
    if (!vga) continue;
    // Text (bit 0 clear) in the 32 KB at B800h (memory map 11b).
    m.text = (dos::vgaRegister(0x3CE, 6) & 0x0D) == 0x0C;
    std::uint8_t crtc[0x17];
    const std::uint16_t port = dos::crtController();
    for (std::uint8_t r = 0; r < sizeof crtc; ++r) crtc[r] = dos::vgaRegister(port, r);
    m.drawn = core::drawnBy(crtc);
  }
  // The scan lines first: the mode is set with them, and a font of another
  // height then takes the rows that fit. Then the BIOS's choice for the
  // next mode set as it was, which some BIOSes change as they set modes.
  if (vga) dos::selectScanLines(lines);
  dos::setVideoMode(mode);
  if (dos::biosCharacterHeight() != height) dos::loadRomFont(height);
  if (vga) dos::setModeSetOptions(options);
  core::displayReport(out, seen, kModes, vga);
}

}  // namespace dos
