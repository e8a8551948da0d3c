// SPDX-License-Identifier: MIT
// What TRELVAN /T makes of the VGA's registers (core::drawnBy) and how it
// reports the modes it tried (core::displayReport).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/report.h"
#include "text/string_sink.h"

namespace {

using text::rendered;
using Crtc = std::array<std::uint8_t, 0x17>;

// CR00 to CR16 as DOSBox 0.74's svga_s3 BIOS sets mode 55h, 132 x 25 in
// 400 lines of 16 (the cursor's place, CR0E and CR0F, as 0).
constexpr Crtc kMode55 = {0xBB, 0x83, 0x84, 0x9E, 0x89, 0x9D, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E,
                          0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x42, 0x1F, 0x96, 0xB9};
// svga_et4000's 22h: 704 lines (bits 8 and 9 from the overflow) of 8.
constexpr std::initializer_list<std::pair<std::size_t, std::uint8_t>> kMode22 = {
    {6, 0x1E}, {7, 0xF1}, {9, 0x67}, {0x10, 0xCC}, {0x12, 0xBF}, {0x15, 0xC8}, {0x16, 0x16}};

Crtc with(std::initializer_list<std::pair<std::size_t, std::uint8_t>> changes,
          std::initializer_list<std::pair<std::size_t, std::uint8_t>> more = {}) {
  Crtc crtc = kMode55;
  for (const auto& [index, value] : changes) crtc[index] = value;
  for (const auto& [index, value] : more) crtc[index] = value;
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
      {"bit 9 of the display end", with(kMode22), {132, 88, 0}},
      {"bit 8 of the display end", with({{0x12, 0xBF}}), {132, 28, 0}},
      // 80 x 25 in 200 lines: 8-line characters, each line scanned twice.
      {"double scanning", with({{1, 0x4F}, {9, 0xC7}, {0x13, 0x28}}), {80, 25, 0}},
      {"rows farther apart than the display is wide", with({{0x13, 0x44}}), {136, 25, 0}},
      {"start address three rows on", with({{0x0C, 0x01}, {0x0D, 0x8C}}), {132, 25, 3}},
      {"start address within the first row", with({{0x0D, 0x01}}), {132, 25, 1}},
      {"preset row scan", with({{8, 0x05}}), {132, 25, 1}},
      {"no offset at all", with({{0x13, 0x00}, {0x0D, 0x10}}), {0, 25, 16}},
      // The vertical blanking, run on past the frame's last line over the
      // top of the next: svga_et4000's 24h, 448 lines in a frame of 448,
      // blanked from line 457 (bit 8 from the overflow) to 56 of the next.
      {"blanking over the top 56 lines",
       with({{0x10, 0xCC}, {0x12, 0xBF}, {0x15, 0xC8}, {0x16, 0xB7}}),
       {132, 25, 3}},
      {"blanking over the top line alone", with({{0x16, 0x00}}), {132, 25, 0}},
      {"blanking that ends on the frame's last line", with({{0x16, 0x40}}), {132, 25, 0}},
      {"blanking that ends a line later", with({{0x16, 0x41}}), {132, 21, 4}},
      {"bit 9 of the blanking's start", with(kMode22, {{0x15, 0xF0}, {0x16, 0x30}}), {132, 82, 6}},
      {"blanking over more than the display",
       with({{7, 0x1D}, {0x12, 0x5F}, {0x16, 0x7E}}),
       {132, 0, 6}},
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
  for (int m = engine::kLowestMode; m <= engine::kHighestMode; ++m) {
    all.push_back({static_cast<std::uint8_t>(m), false, 80, 25, true, {80, 25, 0}});
  }
  for (const core::ModeSeen& s : set) all[s.mode - engine::kLowestMode] = s;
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
                           shown(0x1A, 25, {132, 25, 3}),
                           shown(0x22, 86, {132, 88, 0}),
                           shown(0x23, 25, {132, 25, 0}),
                           shown(0x24, 25, {132, 25, 3}),
                           {0x03 + 0x50, true, 80, 25, true, {80, 25, 0}},
                           {0x5A, true, 132, 30, false, {132, 30, 0}},
                           shown(0x60, 25, {136, 30, 3}),
                           shown(0x61, 43, {132, 43, 1}),
                           shown(0x62, 25, {136, 25, 0}),
                           shown(0x63, 43, {132, 40, 2})});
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
            "  mode 18h: 88 rows where the BIOS says 86\n"
            "  mode 1Ah: starts 3 rows down\n"
            "  mode 22h: 88 rows where the BIOS says 86\n"
            "  mode 24h: starts 3 rows down\n"
            "  mode 60h: 136 by 30 where the BIOS says 132 by 25, starts 3 rows down\n"
            "  mode 61h: starts 1 row down\n"
            "  mode 62h: 136 by 25 where the BIOS says 132 by 25\n"
            "  mode 63h: 40 rows where the BIOS says 43, starts 2 rows down\n"
            "Choose TRELVAN /F:1, or another line's switches.\n");
}

TEST(ReportModes, TheWidestMisdrawnLineFitsTheScreen) {
  // The most digits each figure can have.
  const std::string text = report(modes({shown(0x7F, 256, {510, 1024, 65535})}), true);
  const std::size_t at = text.find("  mode 7Fh: ");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string line = text.substr(at, text.find('\n', at) - at);
  EXPECT_EQ(line, "  mode 7Fh: 510 by 1024 where the BIOS says 132 by 256, starts 65535 rows down");
  EXPECT_LE(line.size(), core::kLineWidth);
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
