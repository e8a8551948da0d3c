// SPDX-License-Identifier: MIT
// The command-line options through the real binary.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/patch.h"
#include "labels.h"
#include "run.h"
#include "samples/images.h"

namespace {

using samples::convertedFile;
using samples::sampleFile;
using testing_run::listing;
using testing_run::readFile;
using testing_run::TempDir;
using testing_run::trelvan;
using testing_run::unwrapped;
using testing_run::writeFile;

// As the tests read the program's output (testing_run::shownLines).
const std::string kSuccess = testing_run::shownLines(" Installed Successfully\r\n");

// Takes its argument by value, since one closing newline is cut off before the search: "a\nb\n"
// gives "b". Text without a newline comes back whole, and empty text stays empty.
std::string lastLine(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t start = text.rfind('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

// Each case must fail on its arguments alone, with status 2 and before 123.SET is touched. A valid
// 123.SET lies ready, so a refusal cannot come from a missing file.
ALIKE_TEST(Options, BadUsageOpensNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string problem;
  };
  // The numbers sit just outside their ranges: modes 13 and 80, rows 24 and 125, formats 0 and 9;
  // 22 shows that the whole argument counts, not its first digit. A message about two options that
  // clash names them in a fixed order and by their long names: "--undo --check" is reported as
  // "--check and --undo", and -n as --dry-run.
  const Case cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"-f"}, "option '-f' requires an argument"},
      {{"--format"}, "option '--format' requires an argument"},
      {{"-f", "9"}, "invalid format '9': choose 1 to 8"},
      {{"--format=0"}, "invalid format '0': choose 1 to 8"},
      {{"--format=22"}, "invalid format '22': choose 1 to 8"},
      {{"-f", ""}, "invalid format '': choose 1 to 8"},
      {{"--mode=13", "--rows=30"}, "invalid mode '13': choose a hexadecimal mode from 14 to 7F"},
      {{"--mode=80", "--rows=30"}, "invalid mode '80': choose a hexadecimal mode from 14 to 7F"},
      {{"--mode=5G", "--rows=30"}, "invalid mode '5G': choose a hexadecimal mode from 14 to 7F"},
      {{"--mode=55", "--rows=24"}, "invalid rows '24': choose 25 to 124"},
      {{"--rows=125", "--mode=55"}, "invalid rows '125': choose 25 to 124"},
      {{"--mode=55"}, "--mode needs --rows"},
      {{"--rows=30"}, "--rows needs --mode"},
      {{"--mode=55", "--rows=25", "-f", "1"}, "--mode and --format do not go together"},
      {{"--check", "--mode=55", "--rows=25"}, "--check and --mode do not go together"},
      {{"--undo", "--rows=25", "--mode=55"}, "--undo and --mode do not go together"},
      {{"123.SET"}, "unexpected argument '123.SET'"},
      {{"-f", "2", "extra"}, "unexpected argument 'extra'"},
      {{"--check", "--format=2"}, "--check and --format do not go together"},
      {{"--undo", "-f", "3"}, "--undo and --format do not go together"},
      {{"--undo", "--check"}, "--check and --undo do not go together"},
      {{"--check", "-n"}, "--check and --dry-run do not go together"},
      {{"-C"}, "option '-C' requires an argument"},
      {{"-C", ""}, "empty directory name for -C"},
  };
  for (const Case& c : cases) {
    // Every case needs at least one argument, or args[0] would not exist.
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    writeFile(dir / "123.SET", sampleFile());
    // The input would take the dialogue through to format 2, as in the runs that do use it. If a
    // bad option were let through, the file would change and the checks below would show it.
    const auto r = trelvan(dir.path(), c.args, "\r2");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Compared whole, so that nothing but the problem and the hint may reach standard error.
    EXPECT_EQ(r.err, "trelvan: " + c.problem + "\nTry 'trelvan --help' for more information.\n");
    EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"123.SET"});
  }
}

ALIKE_TEST(Options, HelpAndVersion) {
  // The folder stays empty: help and version must work where there is no 123.SET.
  TempDir dir;
  for (const char* help : {"-h", "--help"}) {
    const auto r = trelvan(dir.path(), {help});
    EXPECT_EQ(r.status, 0);
    // With position 0 as its limit, rfind looks only at the start of the text, so this tests for a
    // prefix.
    EXPECT_EQ(r.out.rfind("Usage: trelvan [OPTION]...\n", 0), 0u);
    for (const char* option : {"--format=N", "--dry-run", "--check", "--undo", "--directory=DIR",
                               "--help", "--version", "Exit status:"}) {
      EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(r.err, "");
  }
  for (const char* version : {"-V", "--version"}) {
    const auto r = trelvan(dir.path(), {version});
    EXPECT_EQ(r.status, 0);
    // Takes the first line with its newline. Without a newline, npos + 1 wraps to 0 and the empty
    // string fails the comparison.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
              std::string("trelvan ") + TRELVAN_VERSION + "\n");
    EXPECT_NE(r.out.find("\nLicense MIT: "), std::string::npos) << r.out;
  }
}

ALIKE_TEST(Options, FormatConvertsWithoutAsking) {
  // Formats 7 and 8 are not on the menu and have a test of their own,
  // FormatsBeyondTheMenuAndModesByNumber.
  for (int format = 1; format <= 6; ++format) {
    SCOPED_TRACE(format);
    TempDir dir;
    writeFile(dir / "123.SET", sampleFile());
    const std::string n = std::to_string(format);
    auto r = trelvan(dir.path(), {"--format=" + n});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kSuccess);
    // The program's result is held against the bytes the samples library makes for the same
    // format, not just against its message.
    EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), format));
    // Once converted, there is nothing left for any format but 5 (slot 5).
    r = trelvan(dir.path(), {"-f", format == 1 ? "2" : "1"});
    // The second run asks for another format than the file holds: 2 after 1, and 1 after each of
    // the others. Status 3 sets this refusal apart from 2 for bad usage and 1 for a file that is
    // missing or read-only.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("converted to format " + n + " already; run 'trelvan --undo' first"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"123.SET"});
  }
}

ALIKE_TEST(Options, DryRunWritesNothing) {
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  auto r = trelvan(dir.path(), {"-n", "-f", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("123.SET: converting to format 2 (VGA/EGA, 132 columns by 44 rows, "
                        "mode 22h)\n",
                        0),
            0u)
      << r.out;
  // The two bytes marked by carets are the columns and rows in hexadecimal: 50 to 84 is 80 to 132,
  // and 19 to 2C is 25 to 44, the size of format 2.
  EXPECT_NE(r.out.find(" 1 screen-size record           at 0x00400\n"
                       "      80 80 00 00 00 78 78 78 78 00 00 50 00 19 00 0F\n"
                       "   -> 80 80 00 00 00 78 78 78 78 00 00 84 00 2C 00 0F\n"
                       "                                       ^^    ^^\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(" 5 second mode switch           at 0x02800, left as it is\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("11 constant mode 50h switch     not found\n"), std::string::npos);
  // Of the eleven numbered places, number 5 is left as it is by format 2 and number 11 is not in
  // the sample, which leaves 9.
  EXPECT_EQ(lastLine(r.out), "9 places would change; nothing written");
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);  // no colour into a pipe
  EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"123.SET"});

  // After the dialogue.
  r = trelvan(dir.path(), {"--dry-run"}, "\r5");
  EXPECT_EQ(r.status, 0);
  // Here the report follows the dialogue, so it is searched for and not expected at the start. The
  // expected text goes through shownLines, as kSuccess does, because the dialogue's part has CR
  // LF.
  EXPECT_NE(r.out.find(testing_run::shownLines("5\r\n123.SET: converting to format 5")),
            std::string::npos);
  // One more than for format 2, because format 5 also changes the second mode switch.
  EXPECT_EQ(lastLine(r.out), "10 places would change; nothing written");
  EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());

  // Nothing to change: a converted file is not converted again.
  writeFile(dir / "123.SET", convertedFile(sampleFile(), 3));
  // Asking for the very format the file already holds is refused like any other, and a dry run
  // gives the same status 3 as a real one.
  r = trelvan(dir.path(), {"-n", "-f", "3"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("converted to format 3 already"), std::string::npos) << r.err;
  EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), 3));

  // A lock held by another run does not stop a dry run, and stays.
  writeFile(dir / "123.SET", sampleFile());
  writeFile(dir / "123SET.NEW", "held");
  r = trelvan(dir.path(), {"-n", "-f", "5"});
  EXPECT_EQ(r.status, 0);
  // The content is compared, not just the name, so a lock that was deleted and made anew would be
  // noticed.
  EXPECT_EQ(readFile(dir / "123SET.NEW"), "held");
}

// `content` with the places of these slots (1 to 10) overwritten.
std::string withoutPlaces(std::string content, const std::vector<int>& slots) {
  // Sixteen bytes give way to sixteen, so the length and the offsets of the other places stay as
  // they were. The content must reach as far as each place, or replace throws.
  for (int slot : slots) content.replace(samples::placeOf(slot), 16, 16, 'q');
  return content;
}

ALIKE_TEST(Options, CheckVerdicts) {
  // A format 1 file with the pattern of slot 9 copied over the bytes at 30000. The copy does not
  // lengthen the string, so the sample must reach beyond that offset.
  auto mixed = [] {
    std::string s = convertedFile(sampleFile(), 1);
    const auto p = samples::pattern(9);
    std::copy(p.begin(), p.end(), s.begin() + 30000);
    return s;
  };
  struct Case {
    const char* name;
    std::string content;
    std::string verdict;
  };
  // In the case without the mode places, slots 2 to 4 are wiped before the conversion. Only they
  // tell format 2 from format 4, so the verdict has to name both.
  const Case cases[] = {
      {"sample", sampleFile(), "123.SET: ready to convert"},
      {"format 2", convertedFile(sampleFile(), 2),
       "123.SET: converted to format 2 (VGA/EGA, 132 columns by 44 rows, mode 22h)"},
      {"format 6", convertedFile(sampleFile(), 6),
       "123.SET: converted to format 6 (Mono, 132 columns by 28 rows, mode 51h)"},
      {"mixed", mixed(),
       "123.SET: mixed: converted places beside 80-column ones, or of several formats"},
      {"none", std::string(32768, 'z'), "123.SET: no 80-column IBM Enhanced drivers found"},
      {"incomplete", withoutPlaces(sampleFile(), {2, 7}),
       "123.SET: incomplete: not found: first mode switch, row width; the others can be "
       "converted"},
      {"converted, the mode places missing",
       convertedFile(withoutPlaces(sampleFile(), {2, 3, 4}), 4),
       "123.SET: converted to one of formats 2, 4; incomplete: not found: first mode switch, "
       "mode table entries, second mode table entry"},
      {"empty", "", "123.SET: empty: it holds no drivers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "123.SET", c.content);
    const auto r = trelvan(dir.path(), {"--check"});
    // Every verdict ends with status 0, even mixed, incomplete or empty: --check fails only when
    // it cannot look at the file.
    EXPECT_EQ(r.status, 0);
    // Long verdicts are broken over several lines to fit the screen. They must be joined first, or
    // lastLine would return only the final piece.
    EXPECT_EQ(lastLine(unwrapped(r.out)), c.verdict);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(readFile(dir / "123.SET") == c.content);
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"123.SET"});
  }
  // The cases above look at the verdict alone; this run looks at the lines for single places.
  TempDir dir;
  writeFile(dir / "123.SET", convertedFile(sampleFile(), 2));
  const auto r = trelvan(dir.path(), {"--check"});
  EXPECT_NE(r.out.find(" 2 first mode switch            format 2 at 0x00D00\n"), std::string::npos)
      << r.out;
  // The row width becomes the same for all formats, so this place shows that the file was
  // converted but not to which format.
  EXPECT_NE(r.out.find(" 7 row width                    converted (any format) at 0x03A00\n"),
            std::string::npos);
  // The folder named by -C does not exist, which is a failure with status 1, unlike any verdict on
  // a file that is there.
  const auto missing = trelvan(dir.path() + "/..", {"--check", "-C", "nowhere"});
  EXPECT_EQ(missing.status, 1);

  // A run's file left over is reported, not a reason to refuse.
  writeFile(dir / "123SET.OLD", "");
  const auto locked = trelvan(dir.path(), {"--check"});
  EXPECT_EQ(locked.status, 0);
  EXPECT_NE(locked.out.find("converted to format 2"), std::string::npos);
  EXPECT_NE(unwrapped(locked.out)
                .find("\n123.SET: a conversion is running or was stopped; if none is running: "
                      "123SET.OLD is empty, delete it; then run trelvan again\n"),
            std::string::npos)
      << locked.out;
}

ALIKE_TEST(Options, UndoGivesTheFileBack) {
  for (int format = 1; format <= 6; ++format) {
    SCOPED_TRACE(format);
    TempDir dir;
    writeFile(dir / "123.SET", sampleFile());
    // An ASSERT, because without a conversion the undo below would have nothing to turn back.
    ASSERT_EQ(trelvan(dir.path(), {"-f", std::to_string(format)}).status, 0);
    auto r = trelvan(dir.path(), {"--undo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("turned back from format " + std::to_string(format)), std::string::npos);
    EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"123.SET"});
    // The file is at 80 columns again, so a second undo is refused with status 3 and does not
    // count as a success.
    r = trelvan(dir.path(), {"--undo"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("nothing to undo"), std::string::npos);
  }
}

// Many runs of the engine's logic, the same on every system: not repeated
// under Wine, where each run costs a Windows process.
TEST(Undo, TurnsBackWhatAPartialSetHeld) {
  // Sets that lack places: the mode places (which alone tell 2 from 4 and 3
  // from 6), the screen-size record, the strides, or all but one.
  const std::vector<std::vector<int>> lacks = {
      {2, 3, 4}, {1}, {7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 8, 9, 10}};
  for (const auto& lack : lacks) {
    // The wiped places hold filler, which both the conversion and the undo must leave alone.
    const std::string partial = withoutPlaces(sampleFile(), lack);
    for (int format = 1; format <= 6; ++format) {
      SCOPED_TRACE("format " + std::to_string(format) + ", lacking " + std::to_string(lack[0]) +
                   " and on");
      TempDir dir;
      writeFile(dir / "123.SET", partial);
      auto r = trelvan(dir.path(), {"-f", std::to_string(format)});
      // A partial set is converted as far as it goes: the run succeeds, and the places it lacks
      // only bring a warning.
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.err.find("warning: these places"), std::string::npos);
      r = trelvan(dir.path(), {"--undo"});
      EXPECT_EQ(r.status, 0) << r.err << r.out;
      // Compared with the partial file and not with the full sample: undo must not fill in places
      // that were never there. In the last set only slot 7 remains, which cannot tell the format,
      // and the way back must still work.
      EXPECT_TRUE(readFile(dir / "123.SET") == partial);
      EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"123.SET"});
    }
  }
}

// Reports end their lines as the system does: LF here, CR LF from the
// Windows program; the dialogue's own bytes are the same everywhere.
ALIKE_TEST(Options, ReportsEndLinesAsTheSystemDoes) {
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  const auto r = trelvan(dir.path(), {"--check"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::size_t lines = 0;
  // The condition moves `at` to the next newline and the step goes one past it, so each newline is
  // visited once. The raw output is read here because the line ends themselves are under test.
  for (std::size_t at = 0; (at = r.rawOut.find('\n', at)) != std::string::npos; ++at, ++lines) {
    // Both directions are checked: a CR must stand before each LF from the Windows program and
    // before none elsewhere. The test of `at` guards a newline at the very start.
    EXPECT_EQ(at > 0 && r.rawOut[at - 1] == '\r', testing_run::againstWindows()) << at;
  }
  // Without a count the loop would also pass on output that had no lines at all.
  EXPECT_EQ(lines, 13u);
  const auto d = trelvan(dir.path(), {}, "\r2");
  EXPECT_EQ(d.rawOut.rfind("\r\n Please make sure that:\n\r", 0), 0u);
}

// Converting twice made files that no run could turn back; now a second
// conversion is refused, and such a file is turned back place by place.
ALIKE_TEST(Options, NoFileIsMadeMixed) {
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  ASSERT_EQ(trelvan(dir.path(), {"-f", "1"}).status, 0);
  // The refused runs share this one folder, so each of them must leave exactly these bytes for the
  // next.
  const std::string once = readFile(dir / "123.SET");
  // The three ways to ask for a conversion: a format on the menu, one beyond it, and a mode by
  // number.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-f", "5"}, {"-f", "8"}, {"--mode=5A", "--rows=30"}}) {
    const auto r = trelvan(dir.path(), args);
    EXPECT_EQ(r.status, 3) << args[0];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("trelvan: 123.SET") +
                         ": converted to format 1 already; run 'trelvan --undo' first\n");
    EXPECT_TRUE(readFile(dir / "123.SET") == once);
  }

  // A second copy of the mode tables converted for format 4 beside format 2.
  std::string two = convertedFile(sampleFile(), 2);
  const std::string four = convertedFile(sampleFile(), 4);
  const std::size_t at = samples::placeOf(3);
  // Copies the sixteen bytes of slot 3 as format 4 has them over offset 30000. The format 2 copy
  // in its usual place stays, so the file now holds two formats.
  two.replace(30000, 16, four.substr(at, 16));
  writeFile(dir / "123.SET", two);
  // The dry run comes first and writes nothing, so the real undo after it starts from the same
  // mixed file.
  auto r = trelvan(dir.path(), {"--undo", "-n"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("turning its converted places back to 80 columns, place by place"),
            std::string::npos)
      << r.out;
  r = trelvan(dir.path(), {"--undo"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(unwrapped(r.out).find(": turned back to 80 columns by 25 rows, place by place: "
                                  "screen-size record, first mode switch, mode table entries,"),
            std::string::npos)
      << r.out;
  // The first of each place's converted copies went back; the second copy
  // goes with a second run.
  EXPECT_EQ(trelvan(dir.path(), {"--undo"}).status, 0);
  EXPECT_NE(lastLine(trelvan(dir.path(), {"--check"}).out).find("ready to convert"),
            std::string::npos);

  // A dry run of an undo shows the way back.
  writeFile(dir / "123.SET", convertedFile(sampleFile(), 6));
  r = trelvan(dir.path(), {"--undo", "-n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("123.SET: turning back format 6 (Mono, 132 columns by 28 rows, mode 51h)\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), 6));
}

// Formats 7 and 8 and modes by number convert, read back and turn back.
ALIKE_TEST(Options, FormatsBeyondTheMenuAndModesByNumber) {
  struct Case {
    std::vector<std::string> args;
    std::string verdict;
  };
  // A mode may be in lower case, end in h, and follow its option after a space or an equals sign.
  // Mode 23h with 25 rows is just what format 1 sets, so the verdict names that format; 5Ah with
  // 30 rows matches none and is named by its number.
  const Case cases[] = {
      {{"-f", "7"}, "converted to format 7 (SVGA, 132 columns by 25 rows, mode 55h)"},
      {{"--format=8"}, "converted to format 8 (SVGA, 132 columns by 43 rows, mode 54h)"},
      {{"--mode=5a", "--rows=30"}, "converted to mode 5Ah, 132 columns by 30 rows"},
      {{"--mode", "23h", "--rows", "25"},
       "converted to format 1 (VGA/EGA, 132 columns by 25 "
       "rows, mode 23h)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    writeFile(dir / "123.SET", sampleFile());
    auto r = trelvan(dir.path(), c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kSuccess);
    // A new process has only the bytes of 123.SET to go by, so the verdict shows that the mode and
    // rows can be read back from the file.
    r = trelvan(dir.path(), {"--check"});
    EXPECT_EQ(lastLine(r.out), "123.SET: " + c.verdict);
    r = trelvan(dir.path(), {"--undo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());
  }
}

// A file without write permission (the read-only attribute on Windows) is
// refused as the user runs trelvan, root too, who could write it anyway.
ALIKE_TEST(Options, AReadOnlyFileIsRefused) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-f", "2"}, std::vector<std::string>{"--undo"}}) {
    SCOPED_TRACE(args[0]);
    TempDir dir;
    // The undo needs a converted file; on a plain sample it would be refused for having nothing to
    // undo, not for being read-only.
    const std::string before = args[0] == "--undo" ? convertedFile(sampleFile(), 2) : sampleFile();
    writeFile(dir / "123.SET", before);
    // Only the file loses its write permission. The folder stays writable, so it is the file's own
    // mode that must stop the run.
    ASSERT_EQ(chmod((dir / "123.SET").c_str(), 0444), 0);
    const auto r = trelvan(dir.path(), args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(args[0] == "--undo" ? "123.SET: read-only, so it cannot be turned back"
                                             : "123.SET: read-only, so it cannot be converted"),
              std::string::npos)
        << r.err;
    // The advice has to be a command that the user's own system knows.
    EXPECT_NE(r.err.find(testing_run::againstWindows() ? "attrib -r" : "chmod u+w '123.SET'"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(readFile(dir / "123.SET") == before);
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"123.SET"});
  }
}

// What Windows's attrib says of a file: its attribute letters.
std::string attributesOnWindows(const TempDir& dir, const std::string& change) {
  // An empty `change` makes attrib only show the attributes, while "+s" sets one. The path stands
  // in single quotes for the shell, so it must not contain one itself.
  const std::string command =
      "cd '" + dir.path() + "' && wine cmd /c attrib " + change + " 123.SET 2>/dev/null";
  std::string shown;
  // If the shell cannot be started the result is an empty string, in which the callers find no
  // letter.
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, p) != nullptr) shown += line;
    pclose(p);
  }
  // Cuts the line where the path begins, on Wine's drive Z:. Otherwise the S in 123.SET would pass
  // for the system attribute.
  return shown.substr(0, shown.find("Z:"));
}

ALIKE_TEST(Options, TheFilesAttributesAreKeptOnWindows) {
  if (!testing_run::againstWindows()) GTEST_SKIP() << "the Windows program's file attributes";
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  attributesOnWindows(dir, "+s");
  // Makes sure the attribute was really set, or the same check after the conversion would prove
  // nothing.
  ASSERT_NE(attributesOnWindows(dir, "").find('S'), std::string::npos);
  const auto r = trelvan(dir.path(), {"-f", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), 2));
  // The converted bytes are written to 123SET.NEW, which is then renamed to 123.SET, so the
  // attribute has to be carried over to the new file.
  EXPECT_NE(attributesOnWindows(dir, "").find('S'), std::string::npos);
}

ALIKE_TEST(Options, DirectoryNamesTheFolder) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "lotus").c_str(), 0755), 0);
  // The name is in lower case on purpose: the program must find it so, and the listing at the end
  // shows that it keeps that spelling.
  writeFile(dir / "lotus/123.set", sampleFile());
  auto r = trelvan(dir.path(), {"-C", "lotus", "-f", "4"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(readFile(dir / "lotus/123.set") == convertedFile(sampleFile(), 4));
  // Run from the root with a full path, so the folder is found without help from the current one.
  r = trelvan("/", {"--directory=" + dir.path() + "/lotus", "--check"});
  EXPECT_NE(r.out.find("converted to format 4"), std::string::npos);
  // The same folder without -C: the program does not search subfolders, and the message names the
  // folder it looked in.
  r = trelvan(dir.path(), {"-f", "4"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "trelvan: 123.SET: no such file in " + testing_run::shownPath(dir.path()) + "\n");
  EXPECT_EQ(listing(dir / "lotus"), std::vector<std::string>{"123.set"});
}

}  // namespace

namespace {

// Every line a user reads fits an 80-column screen: reports, refusals and
// messages, in the situations with the longest words.
ALIKE_TEST(Options, EveryLineFitsTheScreen) {
  std::string mixed = convertedFile(sampleFile(), 2);
  mixed.replace(30000, 16, convertedFile(sampleFile(), 4).substr(samples::placeOf(3), 16));
  // Wiping seven slots before the conversion makes the list of missing places long, which puts the
  // line breaking to the test.
  const std::string incomplete =
      convertedFile(withoutPlaces(sampleFile(), {2, 3, 4, 5, 6, 7, 8}), 4);
  const struct {
    const char* name;
    std::string content;
    std::vector<std::string> beside;  // files beside 123.SET
    std::vector<std::string> args;
  } cases[] = {
      {"check, ready", sampleFile(), {"123SET.NEW"}, {"--check"}},
      {"check, two leftovers", sampleFile(), {"123SET.NEW", "123SET.OLD"}, {"--check"}},
      {"check, mixed", mixed, {}, {"--check"}},
      {"check, incomplete", incomplete, {}, {"--check"}},
      {"dry run of an undo", convertedFile(sampleFile(), 2), {}, {"-n", "--undo"}},
      {"dry run of a mode", sampleFile(), {}, {"-n", "--mode=5A", "--rows=124"}},
      {"undo a mixed file", mixed, {}, {"--undo"}},
      {"convert a mixed file", mixed, {}, {"-f", "8"}},
      {"undo a file never converted", sampleFile(), {}, {"--undo"}},
      {"an older lock", sampleFile(), {"123.SET.lock"}, {"-f", "2"}},
      {"stopped halfway", "", {"123SET.NEW", "123SET.OLD"}, {"-f", "2"}},
      {"nothing to convert", std::string(32768, 'q'), {}, {"-f", "2"}},
      {"help", sampleFile(), {}, {"--help"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Empty content means that no 123.SET is made at all, as in "stopped halfway", where only the
    // two leftovers exist. In CheckVerdicts the empty case does write an empty file.
    if (!c.content.empty()) writeFile(dir / "123.SET", c.content);
    for (const std::string& name : c.beside) writeFile(dir / name, "");
    const auto r = trelvan(dir.path(), c.args);
    // Both streams are measured in one pass, since some cases succeed and others are refused. Line
    // ends are made plain first, so that a CR from the Windows program does not count as a column.
    const std::string shown = testing_run::unixLines(r.rawOut + r.rawErr);
    EXPECT_FALSE(shown.empty());
    std::size_t start = 0;
    // `end` is the newline and `start` the first character after the one before, so their
    // difference is the length without the newline. Text after the last newline is not measured.
    for (std::size_t end; (end = shown.find('\n', start)) != std::string::npos; start = end + 1) {
      // The limit is 79 and not 80, which leaves the last column free: a newline at offset 79 of
      // its line passes, one at offset 80 fails.
      EXPECT_LE(end - start, 79u) << shown.substr(start, end - start);
    }
  }
}

}  // namespace
