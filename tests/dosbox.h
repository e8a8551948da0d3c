// Running TRELVAN.EXE under DOSBox, many cases in one session: each case in
// a folder of its own on drive C: (a folder of the host) or on drive A: (a
// FAT floppy image, where DOS's file attributes are real).
#ifndef TRELVAN_TESTS_DOSBOX_H_
#define TRELVAN_TESTS_DOSBOX_H_

#include <map>
#include <string>
#include <vector>

namespace testing_dosbox {

struct DosCase {
  std::string name;                          // its folder: up to 8 letters and digits
  std::map<std::string, std::string> files;  // the folder's files before the run
  std::string keys;                          // standard input, from a file
  std::string device;                        // or from this DOS device (NUL)
  std::string typed;       // or from the keyboard: keys as "SSAA,SSAA" (scan code, character)
  std::string args;        // TRELVAN's command line
  bool onFloppy = false;   // in a folder of the FAT image
  bool readOnly = false;   // 123.SET read-only there
  std::string fillFloppy;  // fill the image up to this many free bytes (for every case)
};

struct DosResult {
  std::string status;  // "0" to "255", "ctrl-c" or "critical"; empty if never run
  std::string out;     // standard output
  std::string err;     // standard error
  std::map<std::string, std::string> files;  // the folder's files after the run
};

// The folder of the DOS build (TRELVAN.EXE, CAPTURE.EXE), from
// TRELVAN_DOS_BUILD; empty when the DOS program is not under test.
std::string dosBuild();

// Runs every case, in order, in one DOSBox session.
std::vector<DosResult> runUnderDosbox(const std::vector<DosCase>& cases);

}  // namespace testing_dosbox

#endif  // TRELVAN_TESTS_DOSBOX_H_
