// SPDX-License-Identifier: MIT
// What TRELVAN /T makes of the VGA's registers (core::drawnBy) and how it
// reports the modes it tried (core::displayReport).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/report.h"
#include "host/render.h"

namespace {

using host::rendered;
using Crtc = std::array<std::uint8_t, 0x14>;

// CR00 to CR13 as DOSBox 0.74's svga_s3 BIOS sets mode 55h, 132 x 25 in
// 400 lines of 16.
constexpr Crtc kMode55 = {0xBB, 0x83, 0x84, 0x9E, 0x89, 0x9D, 0xBF, 0x1F, 0x00, 0x4F,
                          0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x42};

Crtc with(std::initializer_list<std::pair<std::size_t, std::uint8_t>> changes) {
  Crtc crtc = kMode55;
  for (const auto& [index, value] : changes) crtc[index] = value;
  return crtc;
}

TEST(ReportModes, DrawnFromTheCrtController) {
  struct Case {
    const char* what;
    Crtc crtc;
    core::Drawn drawn;  // columns, rows, down
  };
  const Case cases[] = {
      {"132 x 25 from row 0", kMode55, {132, 25, 0}},
      // svga_et4000's 22h: 704 lines (bits 8 and 9 from the overflow) of 8.
      {"bit 9 of the display end", with({{7, 0xF1}, {9, 0x67}, {0x12, 0xBF}}), {132, 88, 0}},
      {"bit 8 of the display end", with({{0x12, 0xBF}}), {132, 28, 0}},
      // 80 x 25 in 200 lines: 8-line characters, each line scanned twice.
      {"double scanning", with({{1, 0x4F}, {9, 0xC7}, {0x13, 0x28}}), {80, 25, 0}},
      {"rows farther apart than the display is wide", with({{0x13, 0x44}}), {136, 25, 0}},
      {"start address three rows on", with({{0x0C, 0x01}, {0x0D, 0x8C}}), {132, 25, 3}},
      {"start address within the first row", with({{0x0D, 0x01}}), {132, 25, 1}},
      {"preset row scan", with({{8, 0x05}}), {132, 25, 1}},
      {"no offset at all", with({{0x13, 0x00}, {0x0D, 0x10}}), {0, 25, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const core::Drawn d = core::drawnBy(c.crtc.data());
    EXPECT_EQ(d.columns, c.drawn.columns);
    EXPECT_EQ(d.rows, c.drawn.rows);
    EXPECT_EQ(d.down, c.drawn.down);
  }
}

// Every mode from 14h to 7Fh, none set, then those given.
std::vector<core::ModeSeen> modes(std::initializer_list<core::ModeSeen> set) {
  std::vector<core::ModeSeen> all;
  for (int m = patch::kLowestMode; m <= patch::kHighestMode; ++m) {
    all.push_back({static_cast<std::uint8_t>(m), false, 80, 25, true, {80, 25, 0}});
  }
  for (const core::ModeSeen& s : set) all[s.mode - patch::kLowestMode] = s;
  return all;
}

std::string report(const std::vector<core::ModeSeen>& seen, bool vga) {
  return rendered([&](core::Sink& out) {
    core::displayReport(out, seen.data(), static_cast<int>(seen.size()), vga);
  });
}

core::ModeSeen shown(std::uint8_t mode, std::uint16_t rows, core::Drawn drawn) {
  return {mode, true, 132, rows, true, drawn};
}

TEST(ReportModes, ListsWhatShowsApartFromWhatIsMisdrawn) {
  // As svga_et4000 draws them.
  const auto seen = modes({shown(0x18, 86, {132, 88, 0}),
                           shown(0x19, 25, {132, 25, 0}),
                           shown(0x1A, 25, {132, 28, 0}),
                           shown(0x22, 86, {132, 88, 0}),
                           shown(0x23, 25, {132, 25, 0}),
                           shown(0x24, 25, {132, 28, 0}),
                           {0x03 + 0x50, true, 80, 25, true, {80, 25, 0}},
                           {0x5A, true, 132, 30, false, {132, 30, 0}},
                           shown(0x60, 25, {136, 30, 3}),
                           shown(0x61, 43, {132, 43, 1})});
  EXPECT_EQ(report(seen, true),
            "What this display shows of each format's mode:\n"
            "  1. VGA/EGA 132 columns * 25 rows (mode 23 hex): yes, 132 columns by 25 rows\n"
            "  2. VGA/EGA 132 columns * 44 rows (mode 22 hex): no, it misdraws\n"
            "  3. VGA/EGA 132 columns * 28 rows (mode 24 hex): no, it misdraws\n"
            "  4. Mono 132 columns * 44 rows (mode 52 hex): the BIOS has no such mode\n"
            "  5. Mono 132 columns * 25 rows (mode 50 hex): the BIOS has no such mode\n"
            "  6. Mono 132 columns * 28 rows (mode 51 hex): the BIOS has no such mode\n"
            "  7. SVGA 132 columns * 25 rows (mode 55 hex): the BIOS has no such mode\n"
            "  8. SVGA 132 columns * 43 rows (mode 54 hex): the BIOS has no such mode\n"
            "The 132-column text modes this display shows, of modes 14h to 7Fh:\n"
            "  mode 19h, 132 columns by 25 rows: TRELVAN /M:19 /R:25\n"
            "  mode 23h, 132 columns by 25 rows: TRELVAN /F:1\n"
            "The 132-column modes it misdraws, not to use:\n"
            "  mode 18h: 132 columns by 88 rows from row 1; the BIOS says 86 rows\n"
            "  mode 1Ah: 132 columns by 28 rows from row 1; the BIOS says 25 rows\n"
            "  mode 22h: 132 columns by 88 rows from row 1; the BIOS says 86 rows\n"
            "  mode 24h: 132 columns by 28 rows from row 1; the BIOS says 25 rows\n"
            "  mode 60h: 136 columns by 30 rows from row 4; the BIOS says 25 rows\n"
            "  mode 61h: 132 columns by 43 rows from row 2; the BIOS says 43 rows\n"
            "Choose TRELVAN /F:1, or another line's switches.\n");
}

TEST(ReportModes, FormatsLinesSayWhatTheBiosSetAndTheChoiceFollowsTheRanks) {
  // 54h's BIOS says 132 x 25 where format 8 wants 43 rows; 55h shows; 56h
  // is 80 columns; a mode by number is chosen only where no format shows.
  const auto seen = modes({shown(0x54, 25, {132, 25, 0}),
                           shown(0x55, 25, {132, 25, 0}),
                           {0x56, true, 80, 25, true, {80, 25, 0}}});
  const std::string text = report(seen, true);
  EXPECT_NE(text.find("(mode 54 hex): no, 132 columns by 25 rows\n"), std::string::npos) << text;
  EXPECT_NE(text.find("(mode 55 hex): yes, 132 columns by 25 rows\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("mode 56h"), std::string::npos) << text;
  EXPECT_NE(text.find("  mode 54h, 132 columns by 25 rows: TRELVAN /M:54 /R:25\n"
                      "  mode 55h, 132 columns by 25 rows: TRELVAN /F:7\n"
                      "Choose TRELVAN /F:7, or another line's switches.\n"),
            std::string::npos)
      << text;
  EXPECT_NE(report(modes({shown(0x60, 43, {132, 43, 0}), shown(0x61, 25, {132, 25, 0})}), true)
                .find("Choose TRELVAN /M:61 /R:25, or"),
            std::string::npos);
}

TEST(ReportModes, WithoutAVgaTheBiosFiguresCountAsTheyAre) {
  // No registers read: what was drawn is not known, and not held against
  // the mode.
  const auto seen = modes({shown(0x23, 25, {0, 0, 0})});
  const std::string text = report(seen, false);
  EXPECT_TRUE(text.starts_with("No VGA answers: these are the BIOS's figures.\n")) << text;
  EXPECT_NE(text.find("  mode 23h, 132 columns by 25 rows: TRELVAN /F:1\n"), std::string::npos);
  EXPECT_EQ(text.find("misdraws"), std::string::npos) << text;
  EXPECT_EQ(report(modes({}), false).substr(report(modes({}), false).find("7Fh:\n")),
            "7Fh:\n  none: LOTUS 123 cannot show 132 columns on this display\n");
}

}  // namespace
