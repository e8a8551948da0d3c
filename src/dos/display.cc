// SPDX-License-Identifier: MIT
#include "dos/display.h"

#include <cstdint>

#include "core/report.h"
#include "dos/dos.h"
#include "engine/patch.h"

namespace display {

void testDisplay(core::Sink& out) {
  constexpr int kModes = patch::kHighestMode - patch::kLowestMode + 1;
  core::ModeSeen seen[kModes];
  const std::uint8_t mode = dos::videoMode();
  const unsigned height = dos::biosCharacterHeight();
  const bool vga = dos::vgaPresent();
  const unsigned lines = vga ? dos::scanLines() : 0;
  for (int i = 0; i < kModes; ++i) {
    const auto tried = static_cast<std::uint8_t>(patch::kLowestMode + i);
    // From the mode found each time: a BIOS that lacks a mode may leave
    // the last one's figures.
    dos::setVideoMode(mode);
    dos::setVideoMode(tried);
    const unsigned columns = dos::biosColumns();
    core::ModeSeen& m = seen[i];
    m = {tried,
         dos::videoMode() == tried,
         static_cast<std::uint8_t>(columns > 255 ? 255 : columns),
         static_cast<std::uint8_t>(dos::biosRows()),
         true,
         {}};
    if (!vga) continue;
    // Text (bit 0 clear) in the 32 KB at B800h (memory map 11b).
    m.text = (dos::vgaRegister(0x3CE, 6) & 0x0D) == 0x0C;
    std::uint8_t crtc[0x19];
    const std::uint16_t port = dos::crtController();
    for (std::uint8_t r = 0; r < sizeof crtc; ++r) crtc[r] = dos::vgaRegister(port, r);
    m.drawn = core::drawnBy(crtc);
  }
  // The scan lines first: the mode is set with them, and a font of another
  // height then takes the rows that fit.
  if (vga) dos::selectScanLines(lines);
  dos::setVideoMode(mode);
  if (dos::biosCharacterHeight() != height) dos::loadRomFont(height);
  core::displayReport(out, seen, kModes, vga);
}

}  // namespace display
