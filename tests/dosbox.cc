// SPDX-License-Identifier: MIT
#include "dosbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <thread>

#include "run.h"

namespace testing_dosbox {
namespace {

using testing_run::listing;
using testing_run::readFile;
using testing_run::TempDir;
using testing_run::writeFile;

// Runs a step the rest depends on: a status other than zero becomes an exception carrying the
// whole command. Steps that are allowed to fail call std::system directly instead.
void shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// Ends every line with CR LF, the last one too, as DOS text files expect.
std::string dosLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The folder's files, and its directories as "NAME/".
void readFolder(const std::string& dir, DosResult& result) {
  for (const std::string& name : listing(dir)) {
    struct stat st;
    const std::string path = dir + "/" + name;
    // Directories are not descended into: one called SUB becomes the key "SUB/" with an empty
    // value, and what it holds is not recorded.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      result.files[name + "/"] = "";
    } else {
      result.files[name] = readFile(path);
    }
  }
}

// What a shell command prints.
std::string output(const std::string& command) {
  // A pipe that cannot be opened gives an empty string, and the command's exit status is dropped,
  // so callers can judge by the text alone.
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r"); pipe != nullptr) {
    char buffer[256];
    // Appending by count keeps zero bytes, which appending buffer as a C string would cut at.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

// The tests' DOSBox configuration with some settings changed: "section
// key=value" lines, each replacing the key's line.
std::string configuration(const std::vector<std::string>& changes) {
  std::string text = readFile(std::string(TRELVAN_SOURCE_DIR) + "/tests/dos/dosbox.conf");
  for (const std::string& change : changes) {
    // The key keeps its equals sign: "machine=x" gives "machine=". Searching for it after a
    // newline matches whole keys at the start of a line, not the tail of a longer key. The first
    // match in the text wins, whatever section it is in.
    const std::string key = change.substr(0, change.find('=') + 1);
    const std::size_t at = text.find("\n" + key);
    if (at == std::string::npos) throw std::runtime_error("no setting " + key);
    const std::size_t end = text.find('\n', at + 1);
    // Replaces from just after the leading newline up to, but not including, the next one, so the
    // neighbouring lines stay whole.
    text.replace(at + 1, end - at - 1, change);
  }
  return text;
}

void readStatus(const std::string& file, DosResult& result) {
  readStatusText(readFile(file), result);
}

}  // namespace

// Fields sit at fixed offsets from the first space. With a one-digit status the space is at 1: the
// video mode is characters 2 to 3, the screen after is 2 to 10 and so begins with that mode, and
// the screen before is 12 to 20, taken when the text has at least 21 characters. Text without a
// space is all status, and the other fields keep their values.
void readStatusText(const std::string& text, DosResult& result) {
  const std::size_t space = text.find(' ');
  result.status = text.substr(0, space);
  if (space == std::string::npos) return;
  result.videoMode = text.substr(space + 1, 2);
  result.screenAfter = text.substr(space + 1, 9);
  if (text.size() >= space + 20) result.screenBefore = text.substr(space + 11, 9);
}

namespace {

// The line of CAPTURE that runs TRELVAN (or `program`) for the case `name`.
std::string captureLine(const std::string& name, const std::string& typed, const std::string& args,
                        const std::string& input, bool onScreen = false,
                        const std::string& screen = "", const std::string& program = "TRELVAN.EXE",
                        bool lyingTail = false, bool biosBreak = false) {
  // With name T1, args X, input " <NUL" and the defaults, the line becomes C:\CAPTURE.EXE
  // C:\R\T1.ERR C:\R\T1.ST C:\TRELVAN.EXE X <NUL >C:\R\T1.OUT. CAPTURE's own switches must precede
  // the two result files, since what follows the program's name is the program's. The input must
  // bring its own leading space.
  const std::string r = "C:\\R\\" + name;
  return "C:\\CAPTURE.EXE " + std::string(lyingTail ? "/L " : "") + (biosBreak ? "/B " : "") +
         (typed.empty() ? "" : "/K" + typed + " ") + (screen.empty() ? "" : "/S" + screen + " ") +
         r + ".ERR " + r + ".ST C:\\" + program + (args.empty() ? "" : " " + args) + input +
         (onScreen ? "" : " >" + r + ".OUT");
}

// Picks up the three files that captureLine named for the same case, seen from the host's side of
// drive C.
void readResult(const std::string& c, const std::string& name, DosResult& result) {
  readStatus(c + "/R/" + name + ".ST", result);
  result.out = readFile(c + "/R/" + name + ".OUT");
  result.err = readFile(c + "/R/" + name + ".ERR");
}

}  // namespace

void fillRootDirectory(const std::string& image, const std::string& scratch) {
  // More empty files than the root holds: mcopy stops at its last entry.
  const std::string many = scratch + "/many";
  shell("mkdir -p '" + many + "' && cd '" + many +
        "' && for i in $(seq 1000 1300); do : > F$i; done");
  // This copy is meant to run out of directory entries, so its failure is expected and its status
  // ignored. Being empty, the files use up entries but no data clusters.
  std::system(("mcopy -i '" + image + "' '" + many + "'/F* ::/ >/dev/null 2>&1").c_str());
}

void fillDisk(const std::string& image, const std::string& path, const std::string& leave,
              const std::string& scratch) {
  const std::string fill = scratch + "/fill";
  // Strips the digit grouping from mdir's free space line, so "1 457 664 bytes free" reads as
  // 1457664; with leave at 1024 the filler is then 1456640 bytes. The value of leave is pasted
  // into shell arithmetic and must not exceed the free space. With set -e a failed head ends the
  // command, and shell throws.
  shell("set -e; free=$(mdir -i '" + image +
        "' :: | awk '/bytes free/ {gsub(/[^0-9]/, \"\"); print}'); head -c $((free - " + leave +
        ")) /dev/zero > '" + fill + "'; mcopy -i '" + image + "' '" + fill + "' ::" + path);
}

// The null check matters because a std::string cannot be built from the null pointer getenv gives
// for an unset variable. Unset and empty thus look the same to callers.
std::string dosBuild() {
  const char* dir = std::getenv("TRELVAN_DOS_BUILD");
  return dir != nullptr ? dir : "";
}

// Returns the first obstacle found, or an empty string when DOS cases can run.
std::string whyNoDos() {
  const std::string dir = dosBuild();
  if (dir.empty()) return "TRELVAN_DOS_BUILD does not name the DOS build; scripts/check sets it";
  if (access((dir + "/TRELVAN.EXE").c_str(), R_OK) != 0) {
    return dir + " holds no TRELVAN.EXE (cmake --build " + dir + ")";
  }
  if (access((dir + "/CAPTURE.EXE").c_str(), R_OK) != 0) {
    return "CAPTURE.EXE, the tests' helper, is not built (cmake --build " + dir +
           " --target capture_dos)";
  }
  return "";
}

std::vector<DosResult> runUnderDosbox(const std::vector<DosCase>& cases, const DosMachine& machine,
                                      const Meanwhile& meanwhile) {
  TempDir root;
  const std::string c = root / "c";
  const std::string image = root / "floppy.img";
  bool floppy = false;
  // Drive C gets K for the key files and R for the results, next to one directory per case. A
  // case's name is both its directory and the base name of its result files, so names must be
  // unique and differ from K and R.
  shell("mkdir -p '" + c + "/K' '" + c + "/R' '" + root / "d" + "' && cp '" + dosBuild() +
        "/TRELVAN.EXE' '" + dosBuild() + "/CAPTURE.EXE' '" + c + "'");

  std::vector<std::string> batch;
  for (const DosCase& k : cases) {
    // Copied just for cases that set a starting video state, so the other cases run without this
    // program being built.
    if (!k.vgaStart.empty()) shell("cp '" + dosBuild() + "/VGASTATE.EXE' '" + c + "'");
    writeFile(c + "/K/" + k.name + ".KEY", k.keys);
    if (k.onFloppy) {
      // All floppy cases share one image, formatted at the first of them; formatting again would
      // wipe the files of earlier cases.
      if (!floppy) shell("mformat -C -f 1440 -i '" + image + "' ::");
      floppy = true;
      const std::string folder = k.inRoot ? "" : k.name;
      if (!k.inRoot) shell("mmd -i '" + image + "' ::" + folder);
      for (const auto& [name, bytes] : k.files) {
        // A name ending in a slash asks for an empty directory. It must come before any file
        // placed inside it.
        if (name.ends_with('/')) {
          shell("mmd -i '" + image + "' ::" + folder + "/" + name.substr(0, name.size() - 1));
          continue;
        }
        const std::string staged = root / "staged";
        writeFile(staged, bytes);
        shell("mcopy -i '" + image + "' '" + staged + "' ::" + folder + "/" + name);
        // Attributes are set after the copy, because mattrib needs the file to be on the image
        // already.
        if (k.readOnly && name == "123.SET") {
          shell("mattrib -i '" + image + "' +r ::" + folder + "/" + name);
        }
        if (!k.attributes.empty() && name == "123.SET") {
          shell("mattrib -i '" + image + "' " + k.attributes + " ::" + folder + "/" + name);
        }
      }
      if (k.fullRoot) fillRootDirectory(image, root.path());
      // What is left on the image: a file takes all but a few clusters.
      if (!k.fillFloppy.empty()) {
        // Free space is measured now, with this case's files in place. Later floppy cases must fit
        // in what is left, so a case that fills the disk belongs after the others.
        fillDisk(image, (k.inRoot ? "" : folder + "/") + "FILL.BIN", k.fillFloppy, root.path());
      }
    } else if (k.in.empty()) {
      // A case with `in` set gets no directory or files of its own: it runs in the named one and
      // finds what earlier cases left there.
      const std::string dir = c + "/" + k.name;
      mkdir(dir.c_str(), 0755);
      for (const auto& [name, bytes] : k.files) {
        if (name.ends_with('/')) {
          mkdir((dir + "/" + name).c_str(), 0755);
        } else {
          writeFile(dir + "/" + name, bytes);
        }
      }
    }
    // Each case selects its drive and directory anew, as the case before may have ended on the
    // other drive. The drive comes first because CD without a drive letter acts on the current
    // one.
    batch.push_back(k.onFloppy ? "A:" : "C:");
    batch.push_back("CD \\" + (k.inRoot ? "" : k.in.empty() ? k.name : k.in));
    batch.insert(batch.end(), k.before.begin(), k.before.end());
    // Typed keys are handed to CAPTURE in its /K switch, so standard input is left alone.
    // Otherwise input comes from the named device, or from the case's key file when there is none.
    const std::string input = !k.typed.empty()   ? ""
                              : k.device.empty() ? " <C:\\K\\" + k.name + ".KEY"
                                                 : " <" + k.device;
    // The first run sets the starting state and writes the .VB file, the second has no state
    // argument and writes .VA. They must stay directly around the CAPTURE line, so that the two
    // files differ by what that run did.
    const std::string state = "C:\\VGASTATE.EXE C:\\R\\" + k.name;
    if (!k.vgaStart.empty()) batch.push_back(state + ".VB " + k.vgaStart);
    batch.push_back(captureLine(k.name, k.typed, k.args, input, false, k.screen, "TRELVAN.EXE",
                                k.lyingTail, k.biosBreak));
    if (!k.vgaStart.empty()) batch.push_back(state + ".VA");
  }
  batch.push_back("C:");
  writeFile(c + "/RUN.BAT", dosLines(batch));

  // DOSBox's own status is always 0, and a program that waits for the real
  // keyboard waits for good: the time limit is what ends a hung session.
  writeFile(root / "dosbox.conf", configuration({"machine=" + machine.machine}));
  // Tells the helper thread that DOSBox has ended. A `meanwhile` that loops has to watch it, or
  // the join below never returns.
  std::atomic<bool> done = false;
  std::thread beside;
  if (meanwhile) beside = std::thread([&] { meanwhile(c, done); });
  // The dummy SDL drivers let this run without a screen or sound card, and HOME keeps the user's
  // own DOSBox settings out. A session past 120 seconds is terminated, and killed 5 seconds later
  // if it lingers; either way the status is not zero.
  const int status = std::system(
      ("cd '" + root.path() + "' && HOME='" + root.path() +
       "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 120 dosbox -conf '" +
       root / "dosbox.conf" + "' -c 'mount c \"" + c + "\"' -c 'mount d \"" + root / "d" + "\"'" +
       (floppy ? " -c 'imgmount a \"" + image + "\" -t floppy'" : std::string()) +
       " -c c: -c 'call RUN.BAT' -c exit >dosbox.log 2>&1")
          .c_str());
  done = true;
  // Joined before the status is checked, because throwing with a joinable thread would end the
  // whole test program.
  if (beside.joinable()) beside.join();
  if (status != 0) throw std::runtime_error("DOSBox failed: " + readFile(root / "dosbox.log"));

  std::vector<DosResult> results;
  // Results are read after the whole session, in the order of the cases. Cases that share a
  // directory therefore all report its final contents, not what each saw as it ended.
  for (const DosCase& k : cases) {
    DosResult result;
    readResult(c, k.name, result);
    if (!k.vgaStart.empty()) {
      result.stateBefore = readFile(c + "/R/" + k.name + ".VB");
      result.stateAfter = readFile(c + "/R/" + k.name + ".VA");
    }
    if (k.onFloppy) {
      const std::string folder = k.inRoot ? "" : k.name;
      std::string shown = output("mattrib -i '" + image + "' ::" + folder + "/123.SET");
      // mattrib prints the letters, padded with spaces, before the path. Cutting at "::" and
      // dropping the spaces turns "  A  R  ::/T1/123.SET" into "AR".
      shown = shown.substr(0, shown.find("::"));
      for (const char ch : shown) {
        if (ch != ' ') result.attributes += ch;
      }
      const std::string out = root / ("from-" + k.name);
      if (k.inRoot) {
        // Only the case's files, and what TRELVAN makes.
        mkdir(out.c_str(), 0755);
        for (const char* name : {"123.SET", "123SET.NEW", "123SET.OLD"}) {
          // Any of the three may be absent after a run, so a failed copy is no error here.
          std::system(("mcopy -n -i '" + image + "' ::/" + name + " '" + out + "/' >/dev/null 2>&1")
                          .c_str());
        }
      } else {
        // The target must not exist yet: mcopy then makes it the copy of the folder, rather than
        // putting the folder inside it.
        shell("mcopy -s -n -i '" + image + "' ::" + folder + " '" + out + "'");
      }
      readFolder(out, result);
      // The filler made by fillDisk is not part of what the case produced.
      result.files.erase("FILL.BIN");
    } else {
      readFolder(c + "/" + (k.in.empty() ? k.name : k.in), result);
    }
    results.push_back(result);
  }
  return results;
}

namespace {

using Clock = std::chrono::steady_clock;

// Polls every 50 milliseconds and asks at least once, even with a limit of zero. The time is
// looked at between calls, so a slow `done` can overrun the limit.
bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// True for an empty file as well, which is what tells a case that has started from one that has
// ended.
bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A virtual X display of its own, and the programs on it, ended when it
// goes.
class Display {
 public:
  explicit Display(const TempDir& root) : root_(root) {
    // Xvfb picks a free display and writes its number; -noreset keeps it
    // up between clients.
    shell("Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset >'" + root / "display" +
          "' 2>'" + root / "xvfb.log" + "' & echo $! >'" + root / "xvfb.pid" + "'");
    // Waits for the newline, not just for some text, so that a half-written number is not taken.
    // "99" and a newline give the name ":99".
    if (!waitFor([&] { return readFile(root / "display").find('\n') != std::string::npos; },
                 std::chrono::seconds(20))) {
      throw std::runtime_error("Xvfb did not start: " + readFile(root / "xvfb.log"));
    }
    const std::string n = readFile(root / "display");
    name_ = ":" + n.substr(0, n.find('\n'));
  }
  ~Display() {
    // Programs go before the display they draw on. Errors are ignored, as a process may have ended
    // by itself.
    for (const std::string& pid : pids_) std::system(("kill " + pid + " 2>/dev/null").c_str());
    std::system(("kill $(cat '" + root_ / "xvfb.pid" + "') 2>/dev/null").c_str());
  }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  const std::string& name() const { return name_; }
  void own(const std::string& pid) { pids_.push_back(pid); }
  // Gives back what the command prints; a failure shows at most as missing text.
  std::string x(const std::string& command) const {
    return output("DISPLAY=" + name_ + " " + command);
  }

 private:
  // Held by reference, and the destructor still reads the pid file in it, so the directory must be
  // declared before the Display and outlive it.
  const TempDir& root_;
  std::string name_;
  std::vector<std::string> pids_;
};

}  // namespace

// True when all the tools runWithKeyboard calls for the display, the keys and the pictures are on
// the path. Whether the DOS build is there is for whyNoDos to say.
bool canType() {
  return std::system(
             "command -v Xvfb >/dev/null && command -v xdotool >/dev/null && "
             "command -v import >/dev/null") == 0;
}

std::vector<TypedResult> runWithKeyboard(const std::vector<TypedCase>& cases,
                                         const DosMachine& machine) {
  TempDir root;
  const std::string c = root / "c";
  shell("mkdir -p '" + c + "/R' && cp '" + dosBuild() + "/TRELVAN.EXE' '" + dosBuild() +
        "/CAPTURE.EXE' '" + c + "'");
  for (const TypedCase& k : cases) {
    if (k.program != "TRELVAN.EXE") shell("cp '" + dosBuild() + "/" + k.program + "' '" + c + "'");
  }
  std::vector<std::string> batch;
  for (const TypedCase& k : cases) {
    const std::string dir = c + "/" + k.name;
    mkdir(dir.c_str(), 0755);
    for (const auto& [name, bytes] : k.files) writeFile(dir + "/" + name, bytes);
    batch.push_back("CD \\" + k.name);
    // No input redirection is given, so the program reads the keyboard. With onScreen its output
    // stays in the window, where the screenshot can catch it.
    batch.push_back(captureLine(k.name, "", k.args, "", k.onScreen, "", k.program));
  }
  batch.push_back("CD \\");
  writeFile(c + "/RUN.BAT", dosLines(batch));
  // The configuration has SDL read the keyboard's scan codes and DOS keep
  // the US layout, so that xdotool's keys arrive as a person's do.
  writeFile(root / "dosbox.conf", configuration({"machine=" + machine.machine}));

  Display display(root);
  const std::string pid =
      output("cd '" + root.path() + "' && HOME='" + root.path() + "' DISPLAY=" + display.name() +
             " SDL_AUDIODRIVER=dummy timeout 300 dosbox -conf '" + root / "dosbox.conf" +
             "' -c 'mount c \"" + c + "\"' -c c: -c 'call RUN.BAT' -c exit >'" +
             root / "dosbox.log" + "' 2>&1 & echo $!");
  display.own(pid.substr(0, pid.find('\n')));
  std::string window;
  if (!waitFor(
          [&] {
            // The display is this DOSBox's alone.
            window = display.x("xdotool search --class dosbox 2>/dev/null | head -1");
            return !window.empty();
          },
          std::chrono::seconds(30))) {
    throw std::runtime_error("no DOSBox window: " + readFile(root / "dosbox.log"));
  }
  // The search result ends in a newline, which would split the xdotool and import commands built
  // from it.
  window = window.substr(0, window.find('\n'));
  // No window manager: the keyboard goes where the pointer is.
  display.x("xdotool mousemove --window " + window + " 100 100");

  std::vector<TypedResult> results;
  // One DOSBox runs all cases in turn, so this loop must follow the order of the batch file, or
  // keys would reach the wrong program. Each case takes at least 1.5 seconds plus 0.4 per key, 5.5
  // for ten keys, and all of them share the 300 seconds given to DOSBox.
  for (const TypedCase& k : cases) {
    const std::string status = c + "/R/" + k.name + ".ST";
    // CAPTURE makes the status file just before TRELVAN starts; then give
    // TRELVAN a moment to reach its first prompt.
    if (!waitFor([&] { return fileExists(status); }, std::chrono::seconds(60))) {
      throw std::runtime_error(k.name + " never started: " + readFile(root / "dosbox.log"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    TypedResult typed;
    for (std::size_t i = 0; i < k.keys.size(); ++i) {
      // The window as it waits for the last key: after that key, the last
      // case's DOSBox may be gone.
      if (i + 1 == k.keys.size()) {
        display.x("timeout 20 import -window " + window + " '" + root / "shot.png" + "'");
        typed.shot = readFile(root / "shot.png");
      }
      display.x("xdotool key --delay 100 " + k.keys[i]);
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    // The status file exists from the start but stays empty while the program runs, so content in
    // it marks the end. The last key must therefore make the program finish, and the results are
    // read only after this.
    if (!waitFor([&] { return !readFile(status).empty(); }, std::chrono::seconds(60))) {
      throw std::runtime_error(k.name + " did not end");
    }
    readResult(c, k.name, typed.result);
    readFolder(c + "/" + k.name, typed.result);
    results.push_back(typed);
  }
  return results;
}

}  // namespace testing_dosbox
