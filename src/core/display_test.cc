// SPDX-License-Identifier: MIT
#include "core/display.h"

#include <gtest/gtest.h>

#include <string>

#include "core/constant_text.h"
#include "core/wrap.h"
#include "text/string_sink.h"

namespace core {
namespace {

using text::rendered;

std::string switches(engine::Target target, Audience audience) {
  return rendered([&](Sink& out) { putSwitches(out, target, audience); });
}

void expectLinesFit(const std::string& text) {
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    EXPECT_LE(end - at, kLineWidth) << text.substr(at, end - at);
  }
}

constexpr Audience kAudiences[] = {Audience::Host, Audience::Windows, Audience::Dos, Audience::Both,
                                   Audience::Page};

// The advice follows from the modes each machine type shows right: formats
// 7 and 8 as installed, and format 1 alone under svga_et4000, whose 22h and
// 24h misdraw.
TEST(Display, AdviceIsWhatTheMachineTypesShowRight) {
  ASSERT_EQ(std::size(kAdvice), 2u);
  EXPECT_EQ(kAdvice[0].formats(), 1u << 6 | 1u << 7);
  EXPECT_EQ(kAdvice[1].formats(), 1u << 0);
  for (const Advice& advice : kAdvice) {
    for (const DisplayRow* row : advice.rests) {
      if (row == nullptr) continue;
      for (int f = 1; f <= engine::kFormatCount; ++f) {
        EXPECT_TRUE((advice.formats() >> (f - 1) & 1u) != 0 || !row->shows(engine::targetOf(f)))
            << advice.where << " leaves out format " << f << ", which " << row->names << " shows";
      }
    }
  }
}

// Every place that recommends format 7 or 8 says how to reach it, in the
// reader's program.
TEST(Display, AdviceForFormatsBeyondTheMenuSaysHowToReachThem) {
  const struct {
    Audience audience;
    const char* seven;
    const char* eight;
  } cases[] = {
      {Audience::Host, "format 7 (--format 7) or 8 (--format 8)", nullptr},
      {Audience::Dos, "format 7 (/F:7) or 8 (/F:8)", nullptr},
      {Audience::Windows, "--format 7, or double-click trelvan-format7.cmd",
       "--format 8, or double-click trelvan-format8.cmd"},
      {Audience::Page, "format 7 or 8, with their buttons", nullptr},
  };
  for (const auto& c : cases) {
    const std::string advice = rendered([&](Sink& out) { adviceLines(out, c.audience, "  "); });
    EXPECT_NE(advice.find(c.seven), std::string::npos) << advice;
    if (c.eight != nullptr) {
      EXPECT_NE(advice.find(c.eight), std::string::npos) << advice;
    }
    // A format of the menu needs no way in but the menu.
    EXPECT_NE(advice.find("svga_et4000: format 1\n"), std::string::npos) << advice;
  }
}

TEST(Display, SwitchesInEachProgramsSpelling) {
  const struct {
    engine::Target target;
    Audience audience;
    const char* words;
  } cases[] = {
      {{0x55, 25}, Audience::Host, "--format 7"},
      {{0x55, 25}, Audience::Dos, "/F:7"},
      {{0x55, 25}, Audience::Windows, "--format 7, or double-click trelvan-format7.cmd"},
      {{0x23, 25}, Audience::Windows, "--format 1"},
      {{0x55, 25}, Audience::Page, "format 7"},
      {{0x5A, 60}, Audience::Host, "--mode=5A --rows=60"},
      {{0x5A, 60}, Audience::Dos, "/M:5A /R:60"},
      {{0x5A, 60}, Audience::Page, "mode 5A, rows 60"},
      {{0x23, 28}, Audience::Dos, "/M:23 /R:28"},  // format 1's mode, other rows
  };
  for (const auto& c : cases) EXPECT_EQ(switches(c.target, c.audience), c.words);
}

// A mode that misdraws is told with what it draws, and never with a
// switch that would convert for it.
TEST(Display, AModeThatMisdrawsIsNeverGivenAsASwitch) {
  const DisplayRow& tseng = facts::kDosbox[2];
  for (Audience audience : kAudiences) {
    const std::string modes =
        rendered([&](Sink& out) { rowModes(out, tseng, audience, Markup{}); });
    EXPECT_NE(modes.find("misdraw: 18h and 22h (88 rows where the BIOS says 86); 1Ah and 24h "
                         "(starts 3 rows down)"),
              std::string::npos)
        << modes;
    for (const ModeFact& m : tseng.modes) {
      if (!m.misdraws()) continue;
      // Neither the rows its BIOS says, nor those of the format of its mode.
      for (engine::Target t : {engine::Target{m.mode, m.rows}, engine::Target{m.mode, 44},
                               engine::Target{m.mode, 28}}) {
        if (audience == Audience::Both) continue;  // spelled as Host and Dos
        EXPECT_EQ(modes.find(switches(t, audience)), std::string::npos) << modes;
      }
    }
  }
}

// The facts are modes a conversion can target, and a misdrawing one says
// how it misdraws.
TEST(Display, EveryModeIsATarget) {
  for (const DisplayGroup& group : kDisplays) {
    EXPECT_TRUE((group.as == nullptr) != group.rows.empty()) << group.name;
    for (const DisplayRow& row : group.rows) {
      for (const ModeFact& m : row.modes) {
        SCOPED_TRACE(std::string(row.names) + ", mode " + std::to_string(m.mode));
        EXPECT_TRUE(engine::isTarget(m.mode, m.rows != 0 ? m.rows : engine::kFewestRows));
        if (m.last != 0) {
          EXPECT_TRUE(m.last > m.mode && engine::isTarget(m.last, 25));
        }
        if (m.drawnRows != 0) {
          EXPECT_NE(m.rows, 0);
        }
        EXPECT_FALSE(m.last != 0 && m.rows != 0);
      }
    }
  }
}

TEST(Display, EveryLineFitsTheScreen) {
  for (Audience audience : kAudiences) {
    expectLinesFit(rendered([&](Sink& out) { displayTable(out, audience); }));
    expectLinesFit(rendered([&](Sink& out) {
      Wrapper lines(out, kLineWidth, 4);
      adviceLines(lines, audience, "  ");
    }));
  }
  // TRELVAN.EXE carries its advice unwrapped.
  expectLinesFit(rendered([](Sink& out) { adviceLines(out, Audience::Dos, ""); }));
  expectLinesFit("                   " + rendered([](Sink& out) { beyondMenu(out); }));
}

// What TRELVAN.EXE carries, made as it is compiled (as it does, at
// namespace scope), is what the programs render as they run.
constexpr auto kAdviceText = constantText([](auto& out) { adviceLines(out, Audience::Dos, "  "); });
constexpr auto kBeyond = constantText([](auto& out) { beyondMenu(out); });
constexpr auto kNumbers = constantText([](auto& out) {
  out.number(0);
  out.put(' ');
  out.number(124, 5);
  out.put(' ');
  out.number(4294967295ul);
  out.put(' ');
  out.hex(0x7F, 2);
  out.hex(0x5, 1);
});

TEST(Display, ACompiledTextIsTheTextRenderedAtRunTime) {
  EXPECT_EQ(std::string(kAdviceText.text),
            rendered([](Sink& out) { adviceLines(out, Audience::Dos, "  "); }));
  EXPECT_EQ(kAdviceText.size(), std::string(kAdviceText.text).size());
  EXPECT_STREQ(kBeyond.text, "7 = SVGA 132 x 25 (mode 55h), 8 = SVGA 132 x 43 (mode 54h)");
  EXPECT_STREQ(kNumbers.text, "0   124 4294967295 7F5");
}

TEST(Display, WhereAFormatShowsAndWhatToDoNext) {
  const struct {
    int format;
    const char* shows;
    const char* next;
  } cases[] = {
      {1, "DOSBox with machine=svga_et4000; Tseng ET3000/ET4000; ATI", "Set machine=svga_et4000"},
      {2, "DOSBox-X with machine=svga_et4000 (since 2025.12.01); Tseng ET3000/ET4000",
       "TRELVAN /T"},
      {4, "no display we know of (TRELVAN /T, run on one, tells)", "TRELVAN /T"},
      {5, "Oak", "TRELVAN /T"},
      {7,
       "DOSBox, DOSBox Staging and DOSBox-X as installed; Paradise and Western Digital; Cirrus; "
       "S3",
       "Start DOSBox, as installed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(rendered([&](Sink& out) { formatShows(out, c.format); }), c.shows);
    EXPECT_NE(rendered([&](Sink& out) { nextStep(out, engine::targetOf(c.format)); }).find(c.next),
              std::string::npos);
  }
  // A mode by number is looked up in the same table: the advice whose
  // displays all show it.
  const struct {
    engine::Target target;
    const char* next;
  } byNumber[] = {
      {{0x19, 25}, "Set machine=svga_et4000"},
      {{0x55, 25}, "Start DOSBox, as installed"},
      {{0x19, 30}, "on a display that shows this mode (TRELVAN /T"},
      // Shown by DOSBox Staging as installed, not by DOSBox 0.74.
      {{0x64, 60}, "on a display that shows this mode (TRELVAN /T"},
  };
  for (const auto& c : byNumber) {
    SCOPED_TRACE(c.target.mode);
    EXPECT_NE(rendered([&](Sink& out) { nextStep(out, c.target); }).find(c.next),
              std::string::npos);
  }
}

TEST(Display, RowNamesMarkEachMachineType) {
  const Markup md{"`", "`", "×"};
  EXPECT_EQ(rendered([&](Sink& out) { rowNames(out, kDisplays[0], facts::kDosbox[0], md); }),
            "`svga_s3` (as installed), `vesa_nolfb`, `vesa_oldvbe`, `vgaonly`");
  EXPECT_EQ(rendered([&](Sink& out) { rowNames(out, kDisplays[2], facts::kDosboxX[1], md); }),
            "`svga_et4000`, `svga_et3000` (since 2025.12.01)");
  // An adapter's name is not a setting.
  EXPECT_EQ(rendered([&](Sink& out) { rowNames(out, kDisplays[5], facts::kAdapters[1], md); }),
            "Paradise and Western Digital");
  EXPECT_EQ(
      rendered([&](Sink& out) { rowModes(out, facts::kAdapters[1], Audience::Dos, Markup{}); }),
      "54h = 132 x 43 (/F:8); 55h = 132 x 25 (/F:7); 21h, 47h, 69h (Western Digital; "
      "rows as TRELVAN /T lists them)");
}

}  // namespace
}  // namespace core
