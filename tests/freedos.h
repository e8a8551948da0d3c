// SPDX-License-Identifier: MIT
// TRELVAN.EXE on a real DOS kernel: FreeDOS booted in QEMU from the
// fixtures in ../shared/freedos (from the project's root), the cases run
// by AUTOEXEC.BAT on a floppy of their own, the results read back with
// mtools.
#ifndef TRELVAN_TESTS_FREEDOS_H_
#define TRELVAN_TESTS_FREEDOS_H_

#include <map>
#include <string>
#include <vector>

#include "dosbox.h"

namespace testing_freedos {

using testing_dosbox::DosCase;
using testing_dosbox::DosResult;

// Why FreeDOS cannot run here (the fixtures, QEMU or mtools are missing),
// or "" when it can.
std::string whyNot();

// The two kernels of the fixtures: build 2040 with FreeCOM 0.82, and 2042
// with FreeCOM 0.84.
enum class Kernel { k2040, k2042 };
const char* nameOf(Kernel kernel);

// Runs the cases, in order, in one boot of FreeDOS without a screen, each
// in a folder of its own on drive B:. A case's files, keys (from a file,
// from NUL or typed into the BIOS's buffer), switches, read-only flag and
// attributes are taken as under DOSBox.
// QEMU's display adapter is `vga` (-vga std, cirrus, ...); a case's
// vgaStart is taken as under DOSBox.
std::vector<DosResult> runUnderFreeDos(const std::vector<DosCase>& cases, Kernel kernel,
                                       const std::string& vga = "std");

// A case for a person at the PC's keyboard: TRELVAN runs with the keyboard
// as its standard input and the screen as its output, while QEMU's monitor
// types `keys` (its key names: "ret", "2", "alt-m", "f1", "ctrl-c",
// "ctrl-pause" for Ctrl-Break), the first once the checklist shows, each
// after a moment.
struct KeyedCase {
  std::string name;
  std::map<std::string, std::string> files;
  std::vector<std::string> keys;
};

// Runs each case in a boot of its own; `out` stays empty.
std::vector<DosResult> runWithKeys(const std::vector<KeyedCase>& cases, Kernel kernel);

}  // namespace testing_freedos

#endif  // TRELVAN_TESTS_FREEDOS_H_
