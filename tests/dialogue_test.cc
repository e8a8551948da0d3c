// SPDX-License-Identifier: MIT
// The dialogue end to end: the real binary, keys on a pipe, a real 123.SET
// in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/patch.h"
#include "labels.h"
#include "run.h"
#include "samples/images.h"

namespace {

using samples::convertedFile;
using samples::sampleFile;
using testing_run::listing;
using testing_run::readFile;
using testing_run::shownPath;
using testing_run::TempDir;
using testing_run::trelvan;
using testing_run::writeFile;

// As the tests read the program's output: from the Windows program, every
// CR LF as LF (testing_run::unixLines).
const std::string kChecklist = testing_run::shownLines(
    "\r\n Please make sure that:\n\r"
    "   1. You have installed LOTUS 123 the TEXT and GRAPH both under IBM Enhanced\n\r"
    "   2. Your 123.SET is installed for 80 columns * 25 rows using LOTUS INSTALL\n\r"
    "   3. You have copied this TRELVAN.EXE program to where 123.set resides\n\r"
    "   4. You have switched to the subdirectory where 123.SET resides\n\r"
    "\n\r"
    " Press Enter Key to continue\r\n");
// Its lines end in LF CR, so it holds no CR LF pair and needs no shownLines, unlike the checklist,
// where a blank line after another puts a CR directly before an LF.
const std::string kMenu =
    " Select the monitor and screen format from the followings:\n\r"
    "   1. VGA/EGA 132 columns * 25 rows (mode 23 hex)\n\r"
    "   2. VGA/EGA 132 columns * 44 rows (mode 22 hex)\n\r"
    "   3. VGA/EGA 132 columns * 28 rows (mode 24 hex)\n\r"
    "   4. Mono 132 columns * 44 rows (mode 52 hex)\n\r"
    "   5. Mono 132 columns * 25 rows (mode 50 hex)\n\r"
    "   6. Mono 132 columns * 28 rows (mode 51 hex)\n\r";
// It starts with a space and no line end, so after a plain conversion it stands on the same line
// as the echoed key: "2 Installed Successfully".
const std::string kSuccess = testing_run::shownLines(" Installed Successfully\r\n");

// Compares standard output byte for byte: the checklist, the echo of the key that passes it, then
// the menu again for each key that is refused, up to the accepted key and the success text.
ALIKE_TEST(Dialogue, TranscriptsAndChosenFormats) {
  struct Case {
    const char* name;
    // Piped in as raw bytes. The first one answers the checklist, whatever it is, and the rest
    // answer the menu.
    std::string keys;
    int format;
    std::string transcript;  // after the checklist
  };
  // Built by count, because a string made from the literal "\0" would stop at the zero byte and be
  // empty.
  const std::string nul(1, '\0');
  // In the refused keys row, CR passes the checklist and shows the first menu; 7, 0, 9, CR, 1Bh,
  // B1h and a are each echoed and bring the menu again, so there are eight menus before 1 is
  // accepted. The key literal is split after \xb1 because a following "a1" would be read as more
  // hex digits of the same escape.
  const Case cases[] = {
      {"enter then 2", "\r2", 2, "\r" + kMenu + "2" + kSuccess},
      {"any key continues", "x5", 5, "x" + kMenu + "5" + kSuccess},
      {"refused keys bring the menu back",
       "\r709\r\x1b\xb1"
       "a1",
       1,
       "\r" + kMenu + "7" + kMenu + "0" + kMenu + "9" + kMenu + "\r" + kMenu + "\x1b" + kMenu +
           "\xb1" + kMenu + "a" + kMenu + "1" + kSuccess},
      {"00h then a scan code is two answers", "\r" + nul + "3", 3,
       "\r" + kMenu + nul + kMenu + "3" + kSuccess},
      {"00h continues past the checklist", nul + "6", 6, nul + kMenu + "6" + kSuccess},
      {"no key is read after the accepted one", "\r4999", 4, "\r" + kMenu + "4" + kSuccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "123.SET", sampleFile());
    const auto r = trelvan(dir.path(), {}, c.keys);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == kChecklist + c.transcript) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), c.format));
    // A file used on the way to the new 123.SET must be gone by the time the program exits.
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"123.SET"});
  }
}

ALIKE_TEST(Dialogue, InputThatEndsChoosesNothing) {
  // The input ends at three points: before the checklist is answered, before any choice, and after
  // three keys that the menu refuses. All three must end in the same message and status.
  for (const std::string keys : {"", "\r", "\r789"}) {
    SCOPED_TRACE(keys);
    TempDir dir;
    writeFile(dir / "123.SET", sampleFile());
    const auto r = trelvan(dir.path(), {}, keys);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "trelvan: no format was chosen: the input ended; 123.SET was not opened\n");
    EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());
    // Only the start is compared, since how much follows the checklist depends on the keys: no
    // menu need follow for "", but several do for "\r789".
    EXPECT_EQ(r.out.rfind(kChecklist, 0), 0u);
  }
}

// With descriptor 0 closed a read fails, while /dev/null gives end of file at once. Both must come
// out as input that ended, not as a choice or another kind of error.
TEST(DialoguePosix, AClosedOrEmptyStandardInputIsNoInput) {
  for (const bool closedInput : {true, false}) {
    SCOPED_TRACE(closedInput ? "closed" : "/dev/null");
    TempDir dir;
    writeFile(dir / "123.SET", sampleFile());
    testing_run::Run how;
    how.dir = dir.path();
    how.closeInput = closedInput;  // otherwise /dev/null
    const auto r = testing_run::run(how);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "trelvan: no format was chosen: the input ended; 123.SET was not opened\n");
    EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());
  }
}

// A read from an empty non-blocking pipe fails at once with EAGAIN. If the program took that for
// the end of input, it would exit with 1 as in the tests above instead of converting to format 4.
TEST(DialoguePosix, ANonBlockingPipeIsWaitedFor) {
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  testing_run::Run how;
  how.dir = dir.path();
  how.input = "\r4";
  how.nonBlockingInput = true;
  const auto r = testing_run::run(how);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), 4));
}

// The expected file is worked out here with the engine itself, on a copy of the first 32,768
// bytes, so the test checks how the program pads, patches and writes back rather than the patch.
ALIKE_TEST(Dialogue, FileLengths) {
  // Short files grow to 32,768 bytes with zeros; longer ones keep their tail.
  for (std::size_t length : {std::size_t{0}, std::size_t{5000}, std::size_t{32768},
                             std::size_t{32769}, std::size_t{100000}}) {
    SCOPED_TRACE(length);
    TempDir dir;
    std::string old = sampleFile();
    old.resize(length, 't');
    // Marks the last byte so that a tail cut short or shifted shows up among the equal fill bytes.
    // At length 32,769 this is the single byte beyond the image.
    if (length > 32768) old[length - 1] = 'E';
    writeFile(dir / "123.SET", old);
    const auto r = trelvan(dir.path(), {}, "\r1");
    std::string expected = old;
    // Must come before the image is copied out below: for a length of 5,000 the range up to 32,768
    // would otherwise run past the end of the string.
    expected.resize(std::max<std::size_t>(length, 32768), '\0');
    auto image = std::vector<std::uint8_t>(expected.begin(), expected.begin() + 32768);
    engine::applyPatchSet(engine::Image(image.data(), engine::kImageSize), 1);
    std::copy(image.begin(), image.end(), expected.begin());
    // An empty file holds no place, so nothing is written at all.
    if (length == 0) expected = old;
    const std::string now = readFile(dir / "123.SET");
    EXPECT_EQ(now.size(), expected.size());
    EXPECT_TRUE(now == expected);
    // Status 3 means that the choice was made but nothing was converted; 0 means that the file was
    // written.
    EXPECT_EQ(r.status, length == 0 ? 3 : 0) << r.err;
  }
}

// One row of the tables that expectOutcomes runs. The folder is empty when setUp gets it, so a row
// creates everything the program is to find there.
struct Outcome {
  const char* name;
  std::function<void(const TempDir&)> setUp;
  int status;
  std::string err;  // a part of standard error
  bool success;     // the success text was shown
};

// Runs each row in a fresh folder with the keys Enter and 2, so format 2 is the one asked for
// whenever the dialogue gets that far. It does not compare the contents of 123.SET.
void expectOutcomes(const std::vector<Outcome>& cases) {
  for (const Outcome& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.setUp(dir);
    // Compared again after the run: whether it converts or refuses, the program may neither leave
    // a file of its own behind nor remove one that it found, such as a 123SET.NEW from another
    // run.
    const auto before = listing(dir.path());
    const auto r = trelvan(dir.path(), {}, "\r2");
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // The message has to open standard error, so every row needs one; a silent success would fail
    // here.
    EXPECT_EQ(r.err.rfind("trelvan: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out.find(kSuccess) != std::string::npos, c.success);
    // What cannot succeed is refused before anything is asked.
    if (c.status == 1) {
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(listing(dir.path()), before);
  }
}

// The status tells the stages apart: 1 is a folder or file refused before the checklist, 3 a file
// with nothing to convert, found only after the choice, and 0 a conversion, here with a warning.
ALIKE_TEST(Dialogue, Outcomes) {
  expectOutcomes({
      {"missing", [](const TempDir&) {}, 1, ": 123.SET: no such file in " + shownPath("/"), false},
      {"ambiguous",
       [](const TempDir& d) {
         // The two names differ only in case, so this row needs a file system that keeps them
         // apart.
         writeFile(d / "123.SET", sampleFile());
         writeFile(d / "123.set", sampleFile());
       },
       1, "more than one file", false},
      {"directory", [](const TempDir& d) { mkdir((d / "123.Set").c_str(), 0755); }, 1,
       "123.Set: not a regular file: it is a directory", false},
      {"another run's new file",
       [](const TempDir& d) {
         writeFile(d / "123.SET", sampleFile());
         writeFile(d / "123SET.NEW", "");
       },
       1,
       "123.SET: a conversion is running or was stopped; if none is running: 123SET.NEW is "
       "empty, delete it; then run trelvan again",
       false},
      {"an older trelvan's lock",
       [](const TempDir& d) {
         writeFile(d / "123.SET", sampleFile());
         writeFile(d / "123.SET.lock", "");
       },
       1, "if none is running: 123.SET.lock is empty, delete it", false},
      {"TRELVAN.EXE stopped after converting",
       [](const TempDir& d) {
         writeFile(d / "123.SET", sampleFile());
         writeFile(d / "123SET.OLD", "");
       },
       1,
       "123.SET: a conversion is running or was stopped; if none is running: 123SET.OLD is empty",
       false},
      {"TRELVAN.EXE stopped halfway",
       [](const TempDir& d) {
         // There is no 123.SET in this row, so the message must say that it is missing and advise
         // installing it again, not just deleting the leftovers.
         writeFile(d / "123SET.NEW", "");
         writeFile(d / "123SET.OLD", "");
       },
       1,
       "123.SET: missing; 123SET.OLD is empty, delete it; 123SET.NEW is empty, delete it; "
       "install 123.SET again with LOTUS INSTALL, then run trelvan again",
       false},
      {"a directory in the way",
       [](const TempDir& d) {
         writeFile(d / "123.SET", sampleFile());
         mkdir((d / "123SET.NEW").c_str(), 0755);
       },
       1,
       "123.SET: a conversion is running or was stopped; if none is running: 123SET.NEW is a "
       "directory, move it out of the folder",
       false},
      {"nothing to convert",
       [](const TempDir& d) { writeFile(d / "123.SET", std::string(32768, 'q')); }, 3,
       "123.SET: nothing to convert", false},
      {"converted already",
       [](const TempDir& d) { writeFile(d / "123.SET", convertedFile(sampleFile(), 2)); }, 3,
       "123.SET: converted to format 2 already; run 'trelvan --undo' first\n", false},
      {"empty", [](const TempDir& d) { writeFile(d / "123.SET", ""); }, 3,
       "123.SET: empty: it holds no drivers to convert", false},
      {"places missing",
       [](const TempDir& d) {
         // Overwriting a byte at two places keeps them from being recognised. The remaining places
         // are still converted, so the run succeeds with status 0 and the warning has to name the
         // two that were left.
         std::string s = sampleFile();
         s[samples::placeOf(2)] = 'z';
         s[samples::placeOf(7)] = 'z';
         writeFile(d / "123.SET", s);
       },
       0,
       "123.SET: warning: these places of the 80-column drivers were not found and were left "
       "as they were: first mode switch, row width\n",
       true},
  });
}

// A message after the echoed key starts on a line of its own: the key's
// line is ended on standard output, where the echo went, so it holds
// whether standard error shares its pipe (as `2>&1 | cat` makes) or not.
ALIKE_TEST(Dialogue, AMessageAfterTheEchoedKeyStartsALine) {
  struct Case {
    const char* name;
    std::string file;
    char key;
    int status;
    std::string message;  // how it starts
  };
  // One spoiled place is enough to draw a warning while the conversion still succeeds, which gives
  // a run with both a message and the success text.
  std::string placesMissing = sampleFile();
  placesMissing[samples::placeOf(7)] = 'z';
  const Case cases[] = {
      {"nothing to convert", "", '1', 3, "trelvan: 123.SET: empty: it holds no drivers to convert"},
      {"a warning, then the success text", placesMissing, '2', 0, "trelvan: 123.SET: warning: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string upToKey = kChecklist + "\r" + kMenu + c.key;
    const std::string keyLine = upToKey + testing_run::shownLines("\r\n");
    // Empty for the refused case; the check of the output's end then compares two empty strings
    // and holds by itself.
    const std::string success = c.status == 0 ? kSuccess : "";
    for (const bool together : {true, false}) {
      SCOPED_TRACE(together ? "one pipe" : "two pipes");
      TempDir dir;
      writeFile(dir / "123.SET", c.file);
      testing_run::Run how;
      how.dir = dir.path();
      how.input = std::string("\r") + c.key;
      // Both streams then arrive in one pipe in the order written, which is what lets the test see
      // that the key's line ended before the message began.
      if (together) how.output = testing_run::Run::Output::WithErrors;
      const auto r = testing_run::run(how);
      EXPECT_EQ(r.status, c.status);
      if (together) {
        EXPECT_EQ(r.out.rfind(keyLine + testing_run::shownLines(c.message), 0), 0u) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - success.size()), success);
      } else {
        // The line end must be on standard output even though the message went elsewhere, and
        // nothing else may come between it and the success text.
        EXPECT_TRUE(r.out == keyLine + success) << r.out;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
      }
    }
  }
}

// The kind has to be found without a plain open for reading, which on a FIFO without a writer
// would block and hang the test. Links are followed: one to /dev/null counts as a device, and one
// to nothing gets its own message.
TEST(DialoguePosix, FileKindsThatAreRefused) {
  expectOutcomes({
      {"fifo", [](const TempDir& d) { mkfifo((d / "123.SET").c_str(), 0644); }, 1,
       "not a regular file: it is a FIFO", false},
      {"device", [](const TempDir& d) { symlink("/dev/null", (d / "123.SET").c_str()); }, 1,
       "not a regular file: it is a device", false},
      {"dangling link", [](const TempDir& d) { symlink("gone", (d / "123.SET").c_str()); }, 1,
       "symbolic link to a file that does not exist", false},
  });
}

// Root sets the owner and modes, then the program runs as an unprivileged user, because root
// itself would pass the permission checks.
TEST(DialoguePosix, PermissionsAreHonouredBeforeAnythingIsAsked) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand files to another user";
  // Also the owner expected of the converted file below, so it has to be the user that asNobody
  // runs the program as.
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* name;
    mode_t folder;
    mode_t file;
    uid_t owner;
    gid_t group;
    int status;
    std::string err;  // a part of standard error
    bool converted;
  };
  // The folder belongs to root, so 0755 denies nobody the right to create files in it and 0777
  // grants it. In the row for uid 1 the folder is closed as well, yet the message about the owner
  // is expected, so that one takes precedence. A file with 0666 is still refused when root owns
  // it, since the copy would change its owner.
  const Case cases[] = {
      {"folder not writable", 0755, 0666, kNobody, kNobody, 1,
       "123.SET: cannot create 123SET.NEW beside it: the folder . is not writable "
       "(Permission denied); it must be, for the file to be replaced safely; 123.SET is "
       "unchanged\n",
       false},
      {"not readable", 0777, 0600, 0, 0, 1, "123.SET: cannot read it: Permission denied\n", false},
      {"read-only", 0777, 0444, kNobody, kNobody, 1,
       "123.SET: read-only, so it cannot be converted (Permission denied); allow the change "
       "with chmod u+w '123.SET' and run trelvan again\n",
       false},
      {"another user's", 0777, 0666, 0, 0, 1,
       "123.SET: belongs to another user, root (uid 0), and a converted copy would belong to "
       "you; run trelvan as root\n",
       false},
      // Not ours to allow the change with chmod, which would fail.
      {"another user's, read-only to us", 0777, 0644, 0, 0, 1,
       "123.SET: belongs to another user, root (uid 0): only root may change it, so it cannot "
       "be converted; run trelvan as root\n",
       false},
      {"another user's by name, read-only to us", 0755, 0644, 1, 1, 1,
       "123.SET: belongs to another user, daemon (uid 1): only daemon or root may change it, so "
       "it cannot be converted; run trelvan as daemon or as root\n",
       false},
      {"ours, in a group we are not in", 0777, 0666, kNobody, 0, 0,
       "123.SET: warning: converted, but the file could not keep its group (gid 0, one you are "
       "not in); it now has your group\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "123.SET", sampleFile());
    ASSERT_EQ(chown((dir / "123.SET").c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod((dir / "123.SET").c_str(), c.file), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), c.folder), 0);
    testing_run::Run how;
    how.dir = dir.path();
    how.input = "\r3";
    how.asNobody = true;
    const auto r = testing_run::run(how);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"123.SET"});
    if (c.converted) {
      EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), 3));
      // The converted file is a replacement, so owner and mode do not carry over by themselves. In
      // the group row only the group may change: the mode must still be 0666.
      struct stat st {};
      ASSERT_EQ(stat((dir / "123.SET").c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, kNobody);
      // The mask drops the file type bits from st_mode and keeps the permission, set-id and sticky
      // bits.
      EXPECT_EQ(st.st_mode & 07777, c.file);
    } else {
      // Refused before the checklist: nothing was asked.
      EXPECT_EQ(r.out, "");
      EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());
    }
  }
}

// Neither the file (0444) nor the folder (0555) can be written, and both belong to root. A
// conversion would be refused on each count, but a report must run with status 0 and no warning.
TEST(DialoguePosix, ReportsNeedOnlyARead) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand files to another user";
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  ASSERT_EQ(chmod((dir / "123.SET").c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check"}, std::vector<std::string>{"-n", "-f", "2"}}) {
    SCOPED_TRACE(args[0]);
    testing_run::Run how;
    how.dir = dir.path();
    how.args = args;
    how.asNobody = true;
    const auto r = testing_run::run(how);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
