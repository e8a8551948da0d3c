// SPDX-License-Identifier: MIT
#include "host/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <string_view>

#include "core/display.h"
#include "core/report.h"
#include "core/status.h"
#include "core/wrap.h"
#include "engine/patch.h"
#include "host/convert.h"
#include "host/host_dialogue.h"
#include "host/messages.h"
#include "host/platform/console.h"
#include "text/string_sink.h"

#ifndef TRELVAN_VERSION
// Stands in when the build defines no version; --version then prints "trelvan unknown".
#define TRELVAN_VERSION "unknown"
#endif

namespace host {

using text::rendered;
namespace {

using core::kExitDone;
using core::kExitFailed;

// The help is in three pieces because help() puts generated lists between them. This one stops
// right after the --format line, so that the list of formats reads as that option's description.
constexpr char kHelpStart[] =
    "Usage: trelvan [OPTION]...\n"
    "Convert the IBM Enhanced 80-column screen drivers installed in LOTUS 123's\n"
    "123.SET (in the current directory) to a 132-column screen format.\n"
    "\n"
    "Without options, trelvan shows a checklist and a menu of formats and asks\n"
    "for one key at each.\n"
    "\n"
    "  -f, --format=N      convert to format N without asking:\n";

// Begins in the middle of --format's description, after the generated list, and so keeps its
// indent of 24 columns. The ranges for HH and N are plain text here: they do not follow a change
// of the engine's limits, as the format list does.
constexpr char kHelpRest[] =
    "                        (1 to 6 are the menu's)\n"
    "      --mode=HH --rows=N\n"
    "                      convert for the 132-column text mode HH (hexadecimal,\n"
    "                        14 to 7F) with N rows (25 to 124), as a display\n"
    "                        offers it (TRELVAN /T lists them)\n"
    "  -n, --dry-run       show, place by place, what would change; write nothing\n"
    "      --check         report what 123.SET holds now; change nothing\n"
    "      --undo          turn a file converted by trelvan back into the\n"
    "                        80 columns by 25 rows drivers (a mixed one place by\n"
    "                        place)\n"
    "  -C, --directory=DIR look for 123.SET in DIR instead of the current directory\n"
    "  -h, --help          show this help and exit\n"
    "  -V, --version       show the version and exit\n"
    "\n";

// The statuses are spelled out by hand and must keep step with what runOptions returns. Status 2
// has no constant here: a bad command line ends in parseOptions, which tells its caller only
// false.
constexpr char kHelpEnd[] =
    "  A real PC: TRELVAN /T, the DOS program, run there, lists the modes it shows.\n"
    "\n"
    "123.SET is found in any letter case. Its new content is written to\n"
    "123SET.NEW beside it, flushed to disk and renamed over it, so the file is\n"
    "either as it was or wholly converted. A 123SET.NEW or 123SET.OLD beside it\n"
    "is another conversion's, running or stopped, here or by TRELVAN.EXE: trelvan\n"
    "converts nothing beside it, and says what each holds.\n"
    "\n"
    "Exit status:\n"
    "  0  converted (with --dry-run: something would change; with --check: read)\n"
    "  1  failed; the message says why (123.SET is unchanged, or another program\n"
    "     changed it meanwhile: trelvan --check tells what it holds)\n"
    "  2  bad command line\n"
    "  3  nothing to change: 123.SET does not hold what this would change, or\n"
    "     holds converted places already\n";

#ifdef _WIN32
constexpr core::Audience kAudience = core::Audience::Windows;
#else
constexpr core::Audience kAudience = core::Audience::Host;
#endif

// The help, its list of formats in the menu's words, and which format to
// choose where, from the core's table of displays.
std::string help() {
  std::string text = kHelpStart;
  // Formats count from 1, so the bound is inclusive. The 24 spaces line each entry up with the
  // text that opens kHelpRest.
  for (int f = 1; f <= engine::kFormatCount; ++f) {
    text += "                        " +
            rendered([&](core::Sink& out) { core::menuLine(out, f); }) + "\n";
  }
  text += kHelpRest;
  text += "Which format: the emulator or the video card must show its mode.\n";
  text += rendered([](core::Sink& out) {
    core::Wrapper lines(out, core::kLineWidth, 4);
    core::adviceLines(lines, kAudience, "  ");
  });
  return text + kHelpEnd;
}

// After the version, as GNU tools say it.
constexpr char kLicence[] =
    "Copyright (c) 2026 the trelvan authors\n"
    "License MIT: <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The result is false every time, so that a caller can report a problem and refuse it in one
// return statement.
bool usage(const std::string& problem) {
  complain("", problem);
  platform::writeError("Try 'trelvan --help' for more information.\n");
  return false;
}

// Codes for the options that have no short letter. They start at 256, above any character
// getopt_long can return, so kCheck to kRows (256 to 259) cannot clash with 'f', ':' or '?' in
// takeOption's switch.
enum : int { kCheck = 256, kUndo, kMode, kRows };

// Reads the value of the switch kValued[i] from optarg, or says why it is
// refused.
bool readValue(core::Value i, core::Switches& switches) {
  const core::Valued& valued = core::kValued[i];
  // optarg is not null here: the options that lead to this function are declared with a required
  // argument, and getopt_long returns ':' instead when it is missing.
  const std::string text = optarg;
  const auto length = static_cast<unsigned>(text.size());
  switches.value[i] = valued.read(text.data(), length);
  // A negative result is the reader's refusal. The switch's bit is set only past this point, so a
  // bit in `set` means that its value was read. Given twice, as in --format=2 --format=3, an
  // option keeps the last value.
  if (switches.value[i] < 0) {
    return usage(rendered([&](core::Sink& out) {
      core::invalidValue(out, valued.bit, text.data(), length, "", "");
    }));
  }
  switches.set |= valued.bit;
  return true;
}

// Takes the option getopt_long returned as `c`; false after saying why it
// is refused.
bool takeOption(int c, char** argv, Options& options) {
  core::Switches& switches = options.switches;
  switch (c) {
    case 'f':
      return readValue(core::kFormatValue, switches);
    case kMode:
      return readValue(core::kModeValue, switches);
    case kRows:
      return readValue(core::kRowsValue, switches);
    case 'n':
      // Switches are only gathered here. Whether they go together is judged once in parseOptions,
      // so their order on the command line does not matter.
      switches.set |= core::kDryRunSwitch;
      return true;
    case kCheck:
      switches.set |= core::kCheckSwitch;
      return true;
    case kUndo:
      switches.set |= core::kUndoSwitch;
      return true;
    case 'C':
      // `--directory=` with nothing after it does satisfy getopt_long, so the empty name has to be
      // caught here.
      if (optarg[0] == '\0') return usage("empty directory name for -C");
      options.directory = optarg;
      return true;
    case 'h':
      switches.set |= core::kHelpSwitch;
      return true;
    case 'V':
      switches.set |= core::kVersionSwitch;
      return true;
    case ':':
      // getopt_long has already moved optind past the option, so the word before it is the one to
      // quote.
      return usage(std::string("option '") + argv[optind - 1] + "' requires an argument");
    default:
      // For an unknown short option optopt holds its letter, which is named alone because it may
      // stand in a group: -nx complains of 'x'. For an unknown long name optopt is 0, and the
      // whole word is quoted.
      if (optopt != 0) return usage(std::string("invalid option -- '") + char(optopt) + "'");
      return usage(std::string("unrecognized option '") + argv[optind - 1] + "'");
  }
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& options) {
  // With a null flag pointer getopt_long returns the last field, so --format arrives in takeOption
  // as 'f', just like -f. The all-zero entry ends the table and must stay last.
  static const option kLong[] = {
      {"format", required_argument, nullptr, 'f'},    {"dry-run", no_argument, nullptr, 'n'},
      {"check", no_argument, nullptr, kCheck},        {"undo", no_argument, nullptr, kUndo},
      {"mode", required_argument, nullptr, kMode},    {"rows", required_argument, nullptr, kRows},
      {"directory", required_argument, nullptr, 'C'}, {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},         {nullptr, 0, nullptr, 0},
  };
  // Silences getopt_long's own messages, so that usage() alone words each refusal.
  opterr = 0;
  optind = 1;
  // The leading ':' in the option string makes a missing argument come back as ':' rather than
  // '?', which lets takeOption tell it from an unknown option.
  for (int c; (c = getopt_long(argc, argv, ":f:nC:hV", kLong, nullptr)) != -1;) {
    if (!takeOption(c, argv, options)) return false;
  }
  // Words left after the options are operands, and the program takes none: the first one is
  // refused.
  for (; optind < argc; ++optind) {
#ifdef _WIN32
    // How a Windows program is asked for its help. Elsewhere "/?" is a
    // name the shell may expand, and is refused as any other argument.
    if (std::string_view(argv[optind]) == "/?") {
      // Same bit as --help. The loop goes on, so a stray word after "/?" is still refused.
      options.switches.set |= core::kHelpSwitch;
      continue;
    }
#endif
    return usage(std::string("unexpected argument '") + argv[optind] + "'");
  }
  // "--check and --undo do not go together", "--mode needs --rows".
  const std::string refused =
      rendered([&](core::Sink& out) { core::refuseSwitches(out, options.switches.set, false); });
  // An empty text means that the switches go together. The mode is derived only after that, so
  // after a false return options.mode has not been set and the switches may be half filled.
  if (!refused.empty()) return usage(refused);
  options.mode = core::modeOf(options.switches.set);
  return true;
}

int runOptions(const Options& options) {
  switch (options.mode) {
    case core::Mode::Help:
    case core::Mode::Version: {
      const std::string text = options.mode == core::Mode::Help
                                   ? help()
                                   : std::string("trelvan ") + TRELVAN_VERSION + "\n" + kLicence;
      // Help that could not be written, to a full disk for instance, counts as a failure. errno is
      // read at once, before another call can change it.
      if (platform::writeLines(text)) return kExitDone;
      complainAboutOutput(errno);
      return kExitFailed;
    }
    case core::Mode::Dialogue:
      return runDialogue(options.directory, core::requestOf(options.mode, options.switches));
    case core::Mode::Test:  // TRELVAN.EXE's alone: never parsed here
      return kExitFailed;
    case core::Mode::Check:
    case core::Mode::Convert:
    case core::Mode::Undo:
      return runOnFile(options.directory, core::requestOf(options.mode, options.switches));
  }
  // The switch has no default, so a compiler can warn when a new mode lacks a case. This return
  // covers a value outside the enumerators.
  return kExitFailed;
}

}  // namespace host
