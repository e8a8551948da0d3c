// SPDX-License-Identifier: MIT
// Running TRELVAN.EXE under DOSBox, many cases in one session: each case in
// a folder of its own on drive C: (a folder of the host) or on drive A: (a
// FAT floppy image, where DOS's file attributes are real).
#ifndef TRELVAN_TESTS_DOSBOX_H_
#define TRELVAN_TESTS_DOSBOX_H_

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testing_dosbox {

struct DosCase {
  std::string name;  // its folder: up to 8 letters and digits
  // The folder's files before the run; a name that ends in '/' is a
  // directory of its own.
  std::map<std::string, std::string> files;
  std::string keys;        // standard input, from a file
  std::string device;      // or from this DOS device (NUL)
  std::string typed;       // or from the keyboard: keys as "SSAA,SSAA" (scan code, character)
  std::string args;        // TRELVAN's command line
  bool onFloppy = false;   // in a folder of the FAT image
  bool readOnly = false;   // 123.SET read-only there
  std::string fillFloppy;  // fill the image up to this many free bytes (for every case)
  std::string attributes;  // mattrib's flags for 123.SET there ("+h +s")
  std::string screen;      // the screen to start in: "MM" or "MM,HH" (mode, font lines)
  bool lyingTail = false;  // the command tail's length byte says 200 (CAPTURE /L)
  // A typed key 0000h is a Ctrl-Break as a PC BIOS leaves one, its break
  // flag set as it is read (CAPTURE /B).
  bool biosBreak = false;
  // On a floppy (DOSBox's with onFloppy, FreeDOS's always): the case's
  // files in its root, not in a folder; with fullRoot, the root directory
  // then filled to its last entry with empty files (in a session of its
  // own under DOSBox, whose cases share one floppy).
  bool inRoot = false;
  bool fullRoot = false;
  // VGASTATE's start, "MM[,HH[,LLL]]": it sets that screen before the run
  // (mode, font lines, scan lines) and records what the BIOS and the VGA
  // say of the screen before and after it (stateBefore, stateAfter).
  std::string vgaStart;
  // Batch lines run in the case's folder before TRELVAN (DIR, a wait for a
  // file that the test makes on the host).
  std::vector<std::string> before;
  // On drive C:, in the folder of this earlier case, whose files it finds
  // as that case and the host left them.
  std::string in;
};

struct DosResult {
  std::string status;     // "0" to "255", "ctrl-c" or "critical"; empty if never run
  std::string videoMode;  // two hexadecimal digits, after the run
  // The screen after the run and before it: "MM RRR HH" (mode, rows, font).
  std::string screenAfter;
  std::string screenBefore;
  std::string out;                           // standard output
  std::string err;                           // standard error
  std::map<std::string, std::string> files;  // the folder's files after the run, as DosCase's
  std::string attributes;                    // on the FAT image: 123.SET's, as mattrib shows them
  std::string stateBefore, stateAfter;       // VGASTATE's lines, with vgaStart
};

// The emulated machine: DOSBox's `machine` setting.
struct DosMachine {
  std::string machine = "svga_s3";
};

// Reads CAPTURE's status file into `result`: the status, then the screen
// after the run and before it, each " MM RRR HH".
void readStatusText(const std::string& text, DosResult& result);

// On the FAT image `image` (with mtools): fills its root directory to the
// last entry with empty files, or puts a file at `path` (mtools' ::PATH)
// that leaves `leave` bytes free. `scratch` is a folder for the files.
void fillRootDirectory(const std::string& image, const std::string& scratch);
void fillDisk(const std::string& image, const std::string& path, const std::string& leave,
              const std::string& scratch);

// The folder of the DOS build (TRELVAN.EXE, CAPTURE.EXE), from
// TRELVAN_DOS_BUILD; empty when the DOS program is not under test.
std::string dosBuild();

// Why the DOS program cannot be tested here, for a skipped test to say: no
// DOS build named, or one without TRELVAN.EXE or the tests' CAPTURE.EXE.
// Empty when it can.
std::string whyNoDos();

// Skips the test that calls it, saying why, where whyNoDos() says so.
#define SKIP_WITHOUT_DOS()                                                \
  if (const std::string why = testing_dosbox::whyNoDos(); !why.empty()) { \
    GTEST_SKIP() << why;                                                  \
  }

// Runs every case, in order, in one DOSBox session without a screen.
// `meanwhile`, when given, runs beside DOSBox with drive C:'s folder, until
// `done` says that DOSBox has ended; the results are read once it returns.
// Drive D: is the folder "d" beside C:'s, for signs from the test: a file
// made on the host shows on D: once the batch has typed RESCAN there.
using Meanwhile = std::function<void(const std::string& c, const std::atomic<bool>& done)>;
std::vector<DosResult> runUnderDosbox(const std::vector<DosCase>& cases,
                                      const DosMachine& machine = {},
                                      const Meanwhile& meanwhile = nullptr);

// A case for a person at DOSBox's keyboard: TRELVAN runs with the keyboard
// as its standard input while xdotool types `keys` into DOSBox's window,
// each a key name for `xdotool key` ("Return", "ctrl+c", "alt+m", "F1",
// "2").
struct TypedCase {
  std::string name;
  std::map<std::string, std::string> files;
  std::vector<std::string> keys;
  std::string args;
  bool onScreen = false;                // standard output on the screen, not in `out`
  std::string program = "TRELVAN.EXE";  // or the tests' own SHOWMODE.EXE
};

// True when DOSBox can be shown in a virtual display and typed into.
bool canType();

// Runs the cases one after the other in one DOSBox of that machine type, in
// a window on a virtual X display, typing each case's keys once TRELVAN has
// started. Takes a screenshot of the window at each case's last key, `shot`
// in the results, a PNG file's bytes.
struct TypedResult {
  DosResult result;
  std::string shot;
};
std::vector<TypedResult> runWithKeyboard(const std::vector<TypedCase>& cases,
                                         const DosMachine& machine = {});

}  // namespace testing_dosbox

#endif  // TRELVAN_TESTS_DOSBOX_H_
