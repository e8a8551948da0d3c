// SPDX-License-Identifier: MIT
#include "freedos.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "run.h"

#ifndef TRELVAN_SOURCE_DIR
// Boots FreeDOS in QEMU from two floppy images and collects what TRELVAN.EXE did there. prepare
// makes the boot floppy and the cases' floppy, addFolder stores each case's files with mtools, and
// a generated RUN.BAT runs the programs and leaves their output in B:\R. Once QEMU has ended,
// readCase takes the results out of the image. runUnderFreeDos puts its cases into one boot, while
// runWithKeys boots once per case and types through QEMU's monitor. The images are touched from
// the host only before QEMU starts and after it ends.
#define TRELVAN_SOURCE_DIR "."
#endif

namespace testing_freedos {
namespace {

using testing_run::readFile;
using testing_run::TempDir;
using testing_run::writeFile;

std::string fixtures() {
  // The fixtures lie beside the source folder; with the default "." the path is
  // "./../shared/freedos", counted from the working directory.
  return std::string(TRELVAN_SOURCE_DIR) + "/../shared/freedos";
}

void shell(const std::string& command) {
  // A status other than 0 throws with the command's text. Commands that may fail harmlessly end in
  // "|| true" to get past this.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

std::string quoted(const std::string& text) {
  // Inside single quotes the shell leaves everything as it is except another single quote, so the
  // text must not contain one.
  return "'" + text + "'";
}

// A file of `image` (mtools' ::PATH), or "" where there is none.
std::string fromImage(const std::string& image, const std::string& name, const TempDir& root) {
  const std::string copy = root / "copied";
  // The same host file serves each call; removing it first keeps an earlier copy from being taken
  // for this one.
  unlink(copy.c_str());
  if (std::system(
          ("mcopy -n -i " + quoted(image) + " ::" + name + " " + quoted(copy) + " 2>/dev/null")
              .c_str()) != 0) {
    // Callers cannot tell an absent file from an empty one.
    return "";
  }
  return readFile(copy);
}

// The names in a folder of `image`, with their bytes.
std::map<std::string, std::string> folderOf(const std::string& image, const std::string& dir,
                                            const TempDir& root) {
  std::map<std::string, std::string> files;
  const std::string list = root / "list";
  // -a lists hidden files too, and -b gives bare paths, one to a line. A folder that cannot be
  // listed gives an empty map, not an exception.
  shell("mdir -a -b -i " + quoted(image) + " ::" + dir + " > " + quoted(list) +
        " 2>/dev/null || true");
  const std::string text = readFile(list);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // Directories end in '/'.
    const bool directory = line.ends_with('/');
    if (directory) line.pop_back();
    // The name is what follows the last slash: "::/CASE/123.SET" gives "123.SET". "::/CASE/SUB/"
    // has lost its final slash above and gives "SUB", stored as "SUB/" with no bytes; its own
    // files are not read.
    const std::size_t slash = line.rfind('/');
    if (slash == std::string::npos || slash + 1 == line.size()) continue;
    const std::string name = line.substr(slash + 1);
    if (directory) {
      if (name != "." && name != "..") files[name + "/"] = "";
      continue;
    }
    files[name] = fromImage(image, dir + "/" + name, root);
  }
  return files;
}

}  // namespace

// Gives the reason why FreeDOS cannot be run here, or an empty string when the image, QEMU and
// mtools are all at hand. It does not look at the DOS build.
std::string whyNot() {
  if (access((fixtures() + "/FREEDOS.IMG").c_str(), R_OK) != 0) {
    return fixtures() + " is absent";
  }
  if (std::system("command -v qemu-system-i386 >/dev/null && command -v mcopy >/dev/null") != 0) {
    return "needs qemu-system-i386 (qemu-system-x86) and mtools";
  }
  return "";
}

const char* nameOf(Kernel kernel) {
  return kernel == Kernel::k2040 ? "kernel 2040" : "kernel 2042";
}

namespace {

// The boot floppy with `kernel`, whose AUTOEXEC.BAT runs B:\RUN.BAT and
// ends QEMU, and the cases' own floppy (2.88 MB, for many files of 32 KB)
// with the programs.
void prepare(const TempDir& root, Kernel kernel) {
  const std::string boot = root / "A.IMG";
  const std::string disk = root / "B.IMG";
  // cp can carry over a read-only mode from the fixture, and mcopy has to write to the copy.
  shell("cp " + quoted(fixtures() + "/FREEDOS.IMG") + " " + quoted(boot) + " && chmod u+w " +
        quoted(boot));
  // The image is used as it stands for the other kernel; for this one both KERNEL.SYS and
  // COMMAND.COM are replaced.
  if (kernel == Kernel::k2042) {
    shell("mcopy -o -i " + quoted(boot) + " " + quoted(fixtures() + "/k2042/KERNEL.SYS") + " " +
          quoted(fixtures() + "/k2042/COMMAND.COM") + " ::/");
  }
  // A program that ends QEMU: OUT 0F4h, AL (isa-debug-exit), then INT 20h.
  writeFile(root / "EXIT.COM", std::string("\xB0\x00\xBA\xF4\x00\xEE\xCD\x20", 8));
  // CALL matters: a batch file started without it does not return to its caller, so EXIT.COM would
  // not run and QEMU would stay up until its timeout.
  writeFile(root / "AUTOEXEC.BAT", "@ECHO OFF\r\nB:\r\nCALL B:\\RUN.BAT\r\nA:\\EXIT.COM\r\n");
  shell("mcopy -o -i " + quoted(boot) + " " + quoted(root / "AUTOEXEC.BAT") + " " +
        quoted(root / "EXIT.COM") + " ::/");
  // K takes the cases' key files and R their results; both must exist before DOS redirects into
  // them.
  shell("mformat -C -f 2880 -i " + quoted(disk) + " :: && mmd -i " + quoted(disk) + " ::K ::R");
  shell("mcopy -i " + quoted(disk) + " " + quoted(testing_dosbox::dosBuild() + "/TRELVAN.EXE") +
        " " + quoted(testing_dosbox::dosBuild() + "/CAPTURE.EXE") + " ::/");
}

// The folder `name` on the cases' floppy, with `files`; 123.SET read-only
// and with `attributes` (mattrib's flags) where asked.
void addFolder(const TempDir& root, const std::string& name,
               const std::map<std::string, std::string>& files, bool readOnly = false,
               const std::string& attributes = "") {
  const std::string disk = root / "B.IMG";
  const std::string staged = root / "staged";
  // An empty name stands for the root, which needs no mmd; the paths below then become
  // "::/123.SET" and the like.
  if (!name.empty()) shell("mmd -i " + quoted(disk) + " ::" + name);
  for (const auto& [file, bytes] : files) {
    // A directory's entry sorts before the files inside it ("SUB/" before "SUB/X"), so the map's
    // order creates it in time.
    if (file.ends_with('/')) {
      shell("mmd -i " + quoted(disk) + " ::" + name + "/" + file.substr(0, file.size() - 1));
      continue;
    }
    writeFile(staged, bytes);
    shell("mcopy -i " + quoted(disk) + " " + quoted(staged) + " ::" + name + "/" + file);
    if (file != "123.SET") continue;
    // The flags are set from the host after the copy, since mattrib needs the file to be there.
    if (readOnly) shell("mattrib -i " + quoted(disk) + " +r ::" + name + "/" + file);
    if (!attributes.empty()) {
      shell("mattrib -i " + quoted(disk) + " " + attributes + " ::" + name + "/" + file);
    }
  }
}

// QEMU's command line for the two floppies, in `root`.
std::string qemuLine(const TempDir& root, const std::string& more, const std::string& vga = "std") {
  // The cd lets the images, the log, the monitor's socket and the memory dump go by short relative
  // names. The timeout ends a DOS that hangs, and -no-reboot turns a reset of the guest into an
  // end of QEMU. `more` comes last, so it can hold redirections as well as options.
  return "cd " + quoted(root.path()) +
         " && timeout 120 qemu-system-i386 -m 16 -display none -vga " + vga +
         " -nic none -no-reboot"
         " -drive file=A.IMG,if=floppy,format=raw -drive file=B.IMG,if=floppy,index=1,format=raw"
         " -boot a -device isa-debug-exit,iobase=0xf4,iosize=0x04 " +
         more;
}

// The case `name`'s results, and the files of its folder (the root when
// `folder` is empty).
void readCase(const TempDir& root, const std::string& name, const std::string& folder,
              bool withFile, DosResult& result) {
  const std::string disk = root / "B.IMG";
  testing_dosbox::readStatusText(fromImage(disk, "R/" + name + ".ST", root), result);
  result.out = fromImage(disk, "R/" + name + ".OUT", root);
  result.err = fromImage(disk, "R/" + name + ".ERR", root);
  result.files = folderOf(disk, folder, root);
  if (!withFile) return;
  const std::string shown = root / "attributes";
  // TRELVAN may have left no 123.SET; the attributes then stay empty.
  shell("mattrib -i " + quoted(disk) + " ::" + folder + "/123.SET > " + quoted(shown) +
        " 2>/dev/null || true");
  // "  A  SH  ::DIR/123.SET": the letters before the name.
  std::string line = readFile(shown);
  // Cuts the line at the path and keeps only the letters, so "  A  SH  ::DIR/123.SET" becomes
  // "ASH".
  line = line.substr(0, line.find("::"));
  for (const char ch : line) {
    if (ch != ' ' && ch != '\n') result.attributes += ch;
  }
}

// One command to QEMU's monitor at `socket`.
void monitor(const std::string& socket, const std::string& command) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure starts as zeros and one byte is held back, so the path stays terminated. A path
  // longer than the field would be cut, so the folder's name has to be short.
  socket.copy(address.sun_path, sizeof address.sun_path - 1);
  bool sent = false;
  // QEMU may not have made its socket yet, so a refused connection is tried again every 50 ms, for
  // about 5 seconds in all.
  for (int tries = 0; tries < 100 && !sent; ++tries) {
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      const std::string line = command + "\n";
      sent = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
      // The monitor's banner and its answer; the command is done by then.
      char buffer[512];
      // Up to 20 rounds of at most 70 ms read the answer, at most about 1.4 s, and give the
      // command time to finish before the connection closes. The loop ends early if QEMU closes
      // its side.
      for (int reads = 0; reads < 20; ++reads) {
        usleep(20 * 1000);
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0 && read(fd, buffer, sizeof buffer) <= 0) break;
      }
    } else {
      usleep(50 * 1000);
    }
  }
  close(fd);
  if (!sent) throw std::runtime_error("QEMU's monitor did not answer: " + command);
}

// The text screen, 80 by 25, as QEMU's memory holds it.
std::string screenOf(const TempDir& root) {
  // Without this a dump from an earlier call could pass for the present screen.
  unlink((root / "screen.bin").c_str());
  // Each of the 80 * 25 cells takes two bytes, hence 4000. The file name is relative to the folder
  // in which QEMU was started.
  monitor(root / "mon", "pmemsave 0xb8000 4000 screen.bin");
  const std::string cells = readFile(root / "screen.bin");
  std::string text;
  // A cell is the character and then its colour byte, so every second byte is text. Row r, column
  // c ends up at r * 80 + c.
  for (std::size_t i = 0; i < cells.size(); i += 2) text += cells[i];
  return text;
}

}  // namespace

// Each case gets its own floppies and its own QEMU, since the keys must reach one known program.
// An exception stops the whole series, and the results of earlier cases are lost with it.
std::vector<DosResult> runWithKeys(const std::vector<KeyedCase>& cases, Kernel kernel) {
  std::vector<DosResult> results;
  for (const KeyedCase& k : cases) {
    TempDir root;
    prepare(root, kernel);
    const std::string disk = root / "B.IMG";
    addFolder(root, k.name, k.files);
    const std::string r = "B:\\R\\" + k.name;
    // Nothing is redirected here: TRELVAN reads the emulated keyboard and writes to the screen,
    // where screenOf can see it. No .OUT file is made, so the result's `out` is empty.
    writeFile(root / "RUN.BAT", "CD \\" + k.name + "\r\nB:\\CAPTURE.EXE " + r + ".ERR " + r +
                                    ".ST B:\\TRELVAN.EXE\r\nCD \\\r\n");
    shell("mcopy -i " + quoted(disk) + " " + quoted(root / "RUN.BAT") + " ::/");
    // The shell returns at once and leaves QEMU in the background. The cd belongs to that
    // background job, so the pid file is given by its full path.
    shell(qemuLine(root, "-monitor unix:mon,server,nowait >qemu.log 2>&1 & echo $! >" +
                             quoted(root / "qemu.pid")));
    const std::string pid = readFile(root / "qemu.pid");
    const std::string alive = "/proc/" + pid.substr(0, pid.find('\n'));
    // Alive, and not a zombie that nobody has reaped yet.
    const auto running = [&] {
      // /proc's files tell no size: read the line as it comes.
      std::string stat;
      if (FILE* f = std::fopen((alive + "/stat").c_str(), "r"); f != nullptr) {
        char line[512];
        if (std::fgets(line, sizeof line, f) != nullptr) stat = line;
        std::fclose(f);
      }
      // The state letter stands two places after the last ')', as in "812 (sh) S 1". Searching
      // from the end copes with a program name that holds a parenthesis itself. If the process is
      // gone, the text is empty and the answer is false.
      const std::size_t paren = stat.rfind(')');
      return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
    };
    // The first key once the checklist shows, the others a moment apart.
    bool shown = false;
    for (int i = 0; i < 300 && !shown && running(); ++i) {
      usleep(100 * 1000);
      try {
        // While QEMU is starting the monitor may not answer yet; that exception only means another
        // try.
        shown = screenOf(root).find("Press Enter Key to continue") != std::string::npos;
      } catch (const std::runtime_error&) {
      }
    }
    if (!shown) throw std::runtime_error(k.name + ": the checklist never showed");
    for (const std::string& key : k.keys) {
      usleep(600 * 1000);
      monitor(root / "mon", "sendkey " + key);
    }
    // Waits at least 30 s for EXIT.COM to end QEMU. The floppy is read only after that, when DOS
    // has finished writing to it.
    for (int i = 0; i < 300 && running(); ++i) usleep(100 * 1000);
    if (running()) {
      std::string screen;
      try {
        screen = screenOf(root);
      } catch (const std::runtime_error&) {
      }
      std::system(("kill " + pid.substr(0, pid.find('\n'))).c_str());
      std::string lines;
      // Breaks the text into its 25 rows of 80 for the message.
      for (std::size_t at = 0; at < screen.size(); at += 80) lines += screen.substr(at, 80) + "\n";
      throw std::runtime_error(k.name + ": TRELVAN did not end after its keys; the screen:\n" +
                               lines);
    }
    DosResult result;
    readCase(root, k.name, k.name, k.files.count("123.SET") != 0, result);
    results.push_back(result);
  }
  return results;
}

// Writes the cases one after another into a single RUN.BAT, boots once, and then reads the results
// in the same order.
std::vector<DosResult> runUnderFreeDos(const std::vector<DosCase>& cases, Kernel kernel,
                                       const std::string& vga) {
  TempDir root;
  prepare(root, kernel);
  const std::string disk = root / "B.IMG";
  std::string batch;
  for (const DosCase& k : cases) {
    const std::string staged = root / "staged";
    addFolder(root, k.inRoot ? "" : k.name, k.files, k.readOnly, k.attributes);
    writeFile(staged, k.keys);
    shell("mcopy -i " + quoted(disk) + " " + quoted(staged) + " ::K/" + k.name + ".KEY");
    const std::string r = "B:\\R\\" + k.name;
    // Typed keys come first: then nothing is redirected and CAPTURE gets them by /K. Otherwise a
    // named device is the input, and failing that the case's key file, as in "<B:\K\ABC.KEY".
    const std::string input = !k.typed.empty()   ? ""
                              : k.device.empty() ? " <B:\\K\\" + k.name + ".KEY"
                                                 : " <" + k.device;
    batch += "CD \\" + (k.inRoot ? "" : k.name) + "\r\n";
    const std::string state = "B:\\VGASTATE.EXE " + r;
    // VGASTATE runs on both sides of TRELVAN: first with the screen to set, writing .VB, then
    // without one, writing .VA.
    if (!k.vgaStart.empty()) batch += state + ".VB " + k.vgaStart + "\r\n";
    batch += "B:\\CAPTURE.EXE " + (k.typed.empty() ? "" : "/K" + k.typed + " ") + r + ".ERR " + r +
             ".ST B:\\TRELVAN.EXE" + (k.args.empty() ? "" : " " + k.args) + input + " >" + r +
             ".OUT\r\n";
    if (!k.vgaStart.empty()) batch += state + ".VA\r\n";
  }
  batch += "CD \\\r\n";
  writeFile(root / "RUN.BAT", batch);
  shell("mcopy -i " + quoted(disk) + " " + quoted(root / "RUN.BAT") + " ::/");
  // Filling waits until the cases' folders, key files and RUN.BAT are on the floppy, as they need
  // room and directory entries of their own.
  for (const DosCase& k : cases) {
    if (k.fullRoot) testing_dosbox::fillRootDirectory(disk, root.path());
    if (!k.fillFloppy.empty()) {
      testing_dosbox::fillDisk(disk, "K/FILL.BIN", k.fillFloppy, root.path());
    }
  }

  // Ends by EXIT.COM (status 1 from QEMU) or, should DOS hang, the timeout.
  for (const DosCase& k : cases) {
    if (k.vgaStart.empty()) continue;
    shell("mcopy -o -i " + quoted(disk) + " " +
          quoted(testing_dosbox::dosBuild() + "/VGASTATE.EXE") + " ::/");
    // One copy serves all cases, so the first that needs it is enough.
    break;
  }
  const int status = std::system(qemuLine(root, ">qemu.log 2>&1", vga).c_str());
  // EXIT.COM sends 0 to the exit device, and QEMU then ends with (0 << 1) | 1 = 1. So 1 is the
  // good end here; 0 or the timeout's 124 means that the batch did not reach its last step.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
    throw std::runtime_error("FreeDOS did not finish its cases: " + readFile(root / "qemu.log"));
  }

  std::vector<DosResult> results;
  for (const DosCase& k : cases) {
    DosResult result;
    readCase(root, k.name, k.inRoot ? "" : k.name, k.files.count("123.SET") != 0, result);
    if (!k.vgaStart.empty()) {
      result.stateBefore = fromImage(disk, "R/" + k.name + ".VB", root);
      result.stateAfter = fromImage(disk, "R/" + k.name + ".VA", root);
    }
    if (k.inRoot) {
      // Only what the case put there, and what TRELVAN makes.
      std::map<std::string, std::string> own;
      for (const auto& [name, bytes] : result.files) {
        // The root also holds the programs, RUN.BAT and the K and R folders, which are left out. A
        // file of the case that TRELVAN removed is simply missing from the result.
        if (k.files.count(name) != 0 || name.starts_with("123SET.")) own[name] = bytes;
      }
      result.files = own;
    }
    results.push_back(result);
  }
  return results;
}

}  // namespace testing_freedos
