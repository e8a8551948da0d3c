// SPDX-License-Identifier: MIT
// TRELVAN /T under DOSBox, on every machine type DOSBox 0.74 emulates:
// which 132-column text modes it says the display shows, which it says the
// VGA misdraws and how, and that it puts the screen back as it found it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "dosbox.h"
#include "engine/patch.h"
#include "freedos.h"
#include "run.h"
#include "samples/images.h"

namespace {

using testing_dosbox::DosCase;
using testing_dosbox::DosResult;
using testing_dosbox::runUnderDosbox;

#define SKIP_WITHOUT_VGASTATE()                                                           \
  if (access((testing_dosbox::dosBuild() + "/VGASTATE.EXE").c_str(), R_OK) != 0) {        \
    GTEST_SKIP() << "no VGASTATE.EXE in the DOS build: cmake --build build-dos --target " \
                    "vgastate_dos";                                                       \
  }

// DOS's CR LF as LF.
std::string lf(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// The lines after `heading` that start with two spaces, up to the next
// that does not.
std::vector<std::string> listAfter(const std::vector<std::string>& lines,
                                   const std::string& heading) {
  std::vector<std::string> list;
  bool in = false;
  for (const std::string& line : lines) {
    if (in && !line.starts_with("  ")) break;
    if (in) list.push_back(line);
    if (line == heading) in = true;
  }
  return list;
}

// Each format's verdict, a letter for each: Y yes, N no, M misdrawn, A the
// BIOS has no such mode.
std::string verdicts(const std::vector<std::string>& lines) {
  std::string letters;
  for (int f = 1; f <= engine::kFormatCount; ++f) {
    const std::string head = "  " + std::to_string(f) + ". ";
    char letter = '?';
    for (const std::string& line : lines) {
      if (!line.starts_with(head)) continue;
      letter = line.ends_with(": the BIOS has no such mode")              ? 'A'
               : line.ends_with(": no, it misdraws")                      ? 'M'
               : line.find(": yes, 132 columns by ") != std::string::npos ? 'Y'
               : line.find(": no, ") != std::string::npos                 ? 'N'
                                                                          : '?';
    }
    letters += letter;
  }
  return letters;
}

constexpr char kShows[] = "The 132-column text modes this display shows, of modes 14h to 7Fh:";
constexpr char kMisdraws[] = "The 132-column modes it misdraws, not to use:";

// What /T says on each machine type of DOSBox 0.74, as the VGA's registers
// (VGASTATE /A) and screenshots of each mode (SHOWMODE under Xvfb) agree:
//
//   machine              mode  BIOS says  CRT controller draws     screen
//   svga_s3, vgaonly,    54h   132 x 43   132 x 43 (688 lines/16)  right
//   vesa_nolfb,          55h   132 x 25   132 x 25 (400 lines/16)  right
//   vesa_oldvbe
//   svga_paradise        54h   132 x 43   132 x 43 (688 lines/16)  right
//                        55h   132 x 25   132 x 25 (400 lines/16)  right
//                        56h   132 x 43   132 x 43 (688 lines/16)  right
//                        57h   132 x 25   132 x 25 (400 lines/16)  right
//   svga_et4000,         18h   132 x 86   132 x 88 (704 lines/8)   88 rows
//   svga_et3000          19h   132 x 25   132 x 25 (400 lines/16)  right
//                        1Ah   132 x 25   132 x 28 (448 lines/16)  rows 4-28 (*)
//                        22h   132 x 86   132 x 88 (704 lines/8)   88 rows
//                        23h   132 x 25   132 x 25 (400 lines/16)  right
//                        24h   132 x 25   132 x 28 (448 lines/16)  rows 4-28 (*)
//   hercules, cga, tandy, pcjr, ega: no mode above 13h, and no VGA.
//
// (*) The vertical blanking starts at line 1C8h, past the frame's last
// (1BFh), and ends where a line's low 7 bits are 37h: DOSBox 0.74 takes it
// to run on over lines 0 to 55 of the next frame, and starts the picture
// the 3 whole rows of 16 lines down that these cover (rows 1-3 hidden, row
// 4 shown whole). /T reads it so.
// Every 132-column mode has a start address of 0, no preset row scan and
// the sequencer's clocking mode 01h (8-dot characters, full clock).
struct Machine {
  const char* name;
  const char* formats;  // verdicts()
  std::vector<std::string> shows;
  std::vector<std::string> misdraws;
  const char* choose;  // the last line, or "" for none
};

const std::vector<std::string> kTsengMisdrawn = {
    "  mode 18h: 88 rows where the BIOS says 86", "  mode 1Ah: starts 3 rows down",
    "  mode 22h: 88 rows where the BIOS says 86", "  mode 24h: starts 3 rows down"};

const Machine kMachines[] = {
    {"svga_s3",
     "AAAAAAYY",
     {"  mode 54h, 132 columns by 43 rows: TRELVAN /F:8",
      "  mode 55h, 132 columns by 25 rows: TRELVAN /F:7"},
     {},
     "Choose TRELVAN /F:7, or another line's switches."},
    {"svga_et4000",
     "YMMAAAAA",
     {"  mode 19h, 132 columns by 25 rows: TRELVAN /M:19 /R:25",
      "  mode 23h, 132 columns by 25 rows: TRELVAN /F:1"},
     kTsengMisdrawn,
     "Choose TRELVAN /F:1, or another line's switches."},
    {"svga_et3000",
     "YMMAAAAA",
     {"  mode 19h, 132 columns by 25 rows: TRELVAN /M:19 /R:25",
      "  mode 23h, 132 columns by 25 rows: TRELVAN /F:1"},
     kTsengMisdrawn,
     "Choose TRELVAN /F:1, or another line's switches."},
    {"svga_paradise",
     "AAAAAAYY",
     {"  mode 54h, 132 columns by 43 rows: TRELVAN /F:8",
      "  mode 55h, 132 columns by 25 rows: TRELVAN /F:7",
      "  mode 56h, 132 columns by 43 rows: TRELVAN /M:56 /R:43",
      "  mode 57h, 132 columns by 25 rows: TRELVAN /M:57 /R:25"},
     {},
     "Choose TRELVAN /F:7, or another line's switches."},
    {"vesa_nolfb",
     "AAAAAAYY",
     {"  mode 54h, 132 columns by 43 rows: TRELVAN /F:8",
      "  mode 55h, 132 columns by 25 rows: TRELVAN /F:7"},
     {},
     "Choose TRELVAN /F:7, or another line's switches."},
    {"vesa_oldvbe",
     "AAAAAAYY",
     {"  mode 54h, 132 columns by 43 rows: TRELVAN /F:8",
      "  mode 55h, 132 columns by 25 rows: TRELVAN /F:7"},
     {},
     "Choose TRELVAN /F:7, or another line's switches."},
    {"vgaonly",
     "AAAAAAYY",
     {"  mode 54h, 132 columns by 43 rows: TRELVAN /F:8",
      "  mode 55h, 132 columns by 25 rows: TRELVAN /F:7"},
     {},
     "Choose TRELVAN /F:7, or another line's switches."},
    {"hercules", "AAAAAAAA", {"  none: LOTUS 123 cannot show 132 columns on this display"}, {}, ""},
    {"cga", "AAAAAAAA", {"  none: LOTUS 123 cannot show 132 columns on this display"}, {}, ""},
    {"tandy", "AAAAAAAA", {"  none: LOTUS 123 cannot show 132 columns on this display"}, {}, ""},
    {"pcjr", "AAAAAAAA", {"  none: LOTUS 123 cannot show 132 columns on this display"}, {}, ""},
    {"ega", "AAAAAAAA", {"  none: LOTUS 123 cannot show 132 columns on this display"}, {}, ""},
};

bool hasVga(const std::string& machine) {
  return machine.starts_with("svga_") || machine.starts_with("vesa_") || machine == "vgaonly";
}

// Runs `cases` on each machine type at once, a DOSBox each.
std::vector<std::vector<DosResult>> onEveryMachine(const std::vector<DosCase>& cases,
                                                   const std::vector<std::string>& machines) {
  std::vector<std::future<std::vector<DosResult>>> runs;
  for (const std::string& m : machines) {
    runs.push_back(
        std::async(std::launch::async, [&cases, m] { return runUnderDosbox(cases, {m}); }));
  }
  std::vector<std::vector<DosResult>> results;
  for (auto& run : runs) results.push_back(run.get());
  return results;
}

// /T lists the modes whose CRT controller draws what the BIOS says apart
// from those it misdraws, and advises only the first; from 80 x 25, 80 x 50
// (the 8-line font) and the 132-column mode 23h, after which the BIOS's
// figures are those of 132 columns, it says the same and puts the screen
// back as it was: mode, rows and font.
TEST(DosDisplay, TellsWhatEachMachineShows) {
  SKIP_WITHOUT_DOS();
  const char* const screens[] = {"03", "03,8", "23"};
  std::vector<DosCase> cases;
  for (const char* screen : screens) {
    DosCase c;
    c.name = "T" + std::to_string(cases.size());
    c.args = "/T";
    c.screen = screen;
    cases.push_back(c);
  }
  std::vector<std::string> names;
  for (const Machine& m : kMachines) names.push_back(m.name);
  const auto results = onEveryMachine(cases, names);
  for (std::size_t k = 0; k < names.size(); ++k) {
    const Machine& m = kMachines[k];
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(std::string(m.name) + " from " + screens[i]);
      const DosResult& r = results[k][i];
      EXPECT_EQ(r.status, "0") << r.err;
      EXPECT_TRUE(r.err.empty()) << r.err;
      EXPECT_FALSE(r.screenBefore.empty());
      EXPECT_EQ(r.screenAfter, r.screenBefore);
      const std::string out = lf(r.out);
      const std::vector<std::string> lines = linesOf(out);
      for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
      EXPECT_EQ(verdicts(lines), m.formats) << out;
      EXPECT_EQ(listAfter(lines, kShows), m.shows) << out;
      EXPECT_EQ(listAfter(lines, kMisdraws), m.misdraws) << out;
      EXPECT_EQ(out.find(kMisdraws) != std::string::npos, !m.misdraws.empty()) << out;
      EXPECT_EQ(lines.empty() ? "" : lines.back(), *m.choose != '\0' ? m.choose : m.shows.back());
      EXPECT_EQ(out.starts_with("No VGA answers: "), !hasVga(m.name)) << out;
    }
  }
}

// What the screen shows of each 132-column mode of DOSBox 0.74's Tseng
// BIOSes, as the table above has it and /T says (kTsengMisdrawn).
struct Seen {
  std::uint8_t mode;
  std::uint8_t rows;  // the BIOS's
  unsigned shown;     // the rows in the picture, the last cut short or not
  unsigned down;      // the rows hidden above it
};
constexpr Seen kTsengScreens[] = {{0x18, 86, 88, 0}, {0x19, 25, 25, 0}, {0x1A, 25, 25, 3},
                                  {0x22, 86, 88, 0}, {0x23, 25, 25, 0}, {0x24, 25, 25, 3}};

// The colour of each pixel down the column of pixels `x` of a screenshot
// (a PNG file's bytes), as ImageMagick names them: "#RRGGBB".
std::vector<std::string> pixelColumn(const std::string& png, int x) {
  testing_run::TempDir dir;
  testing_run::writeFile(dir / "shot.png", png);
  const std::string command = "convert '" + dir / "shot.png" + "' -crop 1x100000+" +
                              std::to_string(x) + "+0 -depth 8 txt:- 2>&1";
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r"); pipe != nullptr) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
  }
  // A line for each pixel: "0,336: (170,0,0)  #AA0000  srgb(170,0,0)".
  std::vector<std::string> column;
  for (const std::string& line : linesOf(text)) {
    const std::size_t at = line.find("  #");
    if (!line.starts_with("#") && at != std::string::npos) column.push_back(line.substr(at + 2, 7));
  }
  return column;
}

// SHOWMODE fills each row the BIOS says the mode has, the last in red, as
// LOTUS 123 would; where the picture puts that row, and how tall it is,
// tell how many rows are hidden above and how many the picture holds.
TEST(DosScreen, TsengModesShowWhatTheDisplayTestSays) {
  SKIP_WITHOUT_DOS();
  if (!testing_dosbox::canType()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import";
  if (access((testing_dosbox::dosBuild() + "/SHOWMODE.EXE").c_str(), R_OK) != 0) {
    GTEST_SKIP() << "SHOWMODE.EXE is not built (cmake --build build-dos --target showmode_dos)";
  }
  std::vector<testing_dosbox::TypedCase> runs;
  for (const Seen& s : kTsengScreens) {
    std::string file = samples::sampleFile();
    engine::applyPatchSet(
        engine::Image(reinterpret_cast<std::uint8_t*>(file.data()), engine::kImageSize),
        engine::Target{s.mode, s.rows});
    testing_dosbox::TypedCase c;
    char name[8];
    std::snprintf(name, sizeof name, "M%02X", s.mode);
    c.name = name;
    c.files = {{"123.SET", file}};
    c.keys = {"Return"};
    c.program = "SHOWMODE.EXE";
    runs.push_back(c);
  }
  const std::string machines[] = {"svga_et4000", "svga_et3000"};
  std::vector<std::future<std::vector<testing_dosbox::TypedResult>>> sessions;
  for (const std::string& machine : machines) {
    sessions.push_back(std::async(std::launch::async, [&runs, machine] {
      return testing_dosbox::runWithKeyboard(runs, {machine});
    }));
  }
  for (std::size_t k = 0; k < sessions.size(); ++k) {
    const auto results = sessions[k].get();
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const Seen& s = kTsengScreens[i];
      SCOPED_TRACE(machines[k] + " mode " + runs[i].name);
      EXPECT_EQ(results[i].result.status, "0");
      if (const char* dir = std::getenv("TRELVAN_SCREENSHOTS"); dir != nullptr) {
        testing_run::writeFile(
            std::string(dir) + "/dos-" + machines[k] + "-" + runs[i].name + ".png",
            results[i].shot);
      }
      // The fourth column, red in the last row alone: its first and last
      // lines have no part of the digit in them.
      const std::vector<std::string> column = pixelColumn(results[i].shot, 3 * 8);
      const auto first = std::find(column.begin(), column.end(), "#AA0000");
      ASSERT_NE(first, column.end()) << "no last row in red";
      const auto top = static_cast<std::size_t>(first - column.begin());
      const auto end = static_cast<std::size_t>(
          column.rend() - std::find(column.rbegin(), column.rend(), "#AA0000"));
      const std::size_t height = end - top;
      ASSERT_GE(height, 8u);
      EXPECT_EQ(top % height, 0u) << top;
      EXPECT_EQ(s.rows - 1u - top / height, s.down) << top;
      EXPECT_EQ((column.size() + height - 1) / height, s.shown) << column.size();
    }
  }
}

// The screens /T must put back, as VGASTATE sets them: each of the scan
// lines a VGA's BIOS selects for text, with each of the ROM's fonts, and
// so 80 x 25 (200 lines of 8, 350 of 14, 400 of 16), 80 x 28, 80 x 43 and
// 80 x 50, and the odd ones between.
TEST(DosDisplay, PutsTheScreenBackFromEveryStart) {
  SKIP_WITHOUT_DOS();
  SKIP_WITHOUT_VGASTATE();
  std::vector<DosCase> cases;
  for (const char* lines : {"200", "350", "400"}) {
    for (const char* font : {"8", "14", "16"}) {
      DosCase c;
      c.name = "S" + std::to_string(cases.size());
      c.args = "/T";
      c.vgaStart = std::string("03,") + font + "," + lines;
      cases.push_back(c);
    }
  }
  // The mode set alone, with the scan lines the BIOS chose last.
  cases.push_back(cases.front());
  cases.back().name = "S9";
  cases.back().vgaStart = "03";
  const std::vector<std::string> machines = {"svga_s3", "svga_et4000", "svga_paradise", "vgaonly"};
  const auto results = onEveryMachine(cases, machines);
  for (std::size_t k = 0; k < machines.size(); ++k) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(machines[k] + " from " + cases[i].vgaStart);
      const DosResult& r = results[k][i];
      EXPECT_EQ(r.status, "0") << r.err;
      // The BIOS data area's mode, columns, rows, character height and
      // flags, the cursor's shape, and the VGA's registers and font.
      ASSERT_GT(r.stateBefore.size(), 100u) << r.stateBefore;
      EXPECT_EQ(r.stateAfter, r.stateBefore);
    }
  }
}

// On a real DOS kernel, FreeDOS in QEMU, with each of QEMU's VGAs that
// DOS programs use: their video BIOSes (QEMU 7.2's) set no mode above 13h,
// and /T says so of every format, and puts back every start it is given.
// They set 400 lines whatever function 12h chose, so the 200- and 350-line
// starts are 400-line ones there.
TEST(FreeDosDisplay, TellsWhatQemusVgasShow) {
  SKIP_WITHOUT_DOS();
  SKIP_WITHOUT_VGASTATE();
  if (const std::string why = testing_freedos::whyNot(); !why.empty()) GTEST_SKIP() << why;
  std::vector<DosCase> cases;
  for (const char* start : {"03", "03,8,200", "03,14,350", "03,8,350", "03,14,400", "03,8,400"}) {
    DosCase c;
    c.name = "S" + std::to_string(cases.size());
    c.args = "/T";
    c.vgaStart = start;
    cases.push_back(c);
  }
  for (const char* vga : {"std", "cirrus"}) {
    const std::vector<DosResult> results =
        testing_freedos::runUnderFreeDos(cases, testing_freedos::Kernel::k2042, vga);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(std::string(vga) + " from " + cases[i].vgaStart);
      const DosResult& r = results[i];
      EXPECT_EQ(r.status, "0") << r.err;
      const std::string out = lf(r.out);
      const std::vector<std::string> lines = linesOf(out);
      EXPECT_EQ(verdicts(lines), "AAAAAAAA") << out;
      EXPECT_EQ(
          listAfter(lines, kShows),
          std::vector<std::string>{"  none: LOTUS 123 cannot show 132 columns on this display"})
          << out;
      EXPECT_FALSE(out.starts_with("No VGA answers")) << out;
      ASSERT_GT(r.stateBefore.size(), 100u) << r.stateBefore;
      EXPECT_EQ(r.stateAfter, r.stateBefore);
    }
  }
}

}  // namespace
