// SPDX-License-Identifier: MIT
#include "freedos.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <stdexcept>

#include "run.h"

#ifndef TRELVAN_SOURCE_DIR
#define TRELVAN_SOURCE_DIR "."
#endif

namespace testing_freedos {
namespace {

using testing_run::readFile;
using testing_run::TempDir;
using testing_run::writeFile;

std::string fixtures() {
  return std::string(TRELVAN_SOURCE_DIR) + "/../shared/freedos";
}

void shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

std::string quoted(const std::string& text) {
  return "'" + text + "'";
}

// A file of `image` (mtools' ::PATH), or "" where there is none.
std::string fromImage(const std::string& image, const std::string& name, const TempDir& root) {
  const std::string copy = root / "copied";
  unlink(copy.c_str());
  if (std::system(
          ("mcopy -n -i " + quoted(image) + " ::" + name + " " + quoted(copy) + " 2>/dev/null")
              .c_str()) != 0) {
    return "";
  }
  return readFile(copy);
}

// The names in a folder of `image`, with their bytes.
std::map<std::string, std::string> folderOf(const std::string& image, const std::string& dir,
                                            const TempDir& root) {
  std::map<std::string, std::string> files;
  const std::string list = root / "list";
  shell("mdir -a -b -i " + quoted(image) + " ::" + dir + " > " + quoted(list) +
        " 2>/dev/null || true");
  const std::string text = readFile(list);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t slash = line.rfind('/');
    if (slash == std::string::npos || slash + 1 == line.size()) continue;
    const std::string name = line.substr(slash + 1);
    files[name] = fromImage(image, dir + "/" + name, root);
  }
  return files;
}

}  // namespace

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

std::vector<DosResult> runUnderFreeDos(const std::vector<DosCase>& cases, Kernel kernel) {
  TempDir root;
  const std::string boot = root / "A.IMG";
  const std::string disk = root / "B.IMG";
  shell("cp " + quoted(fixtures() + "/FREEDOS.IMG") + " " + quoted(boot) + " && chmod u+w " +
        quoted(boot));
  if (kernel == Kernel::k2042) {
    shell("mcopy -o -i " + quoted(boot) + " " + quoted(fixtures() + "/k2042/KERNEL.SYS") + " " +
          quoted(fixtures() + "/k2042/COMMAND.COM") + " ::/");
  }
  // A program that ends QEMU: OUT 0F4h, AL (isa-debug-exit), then INT 20h.
  writeFile(root / "EXIT.COM", std::string("\xB0\x00\xBA\xF4\x00\xEE\xCD\x20", 8));
  writeFile(root / "AUTOEXEC.BAT", "@ECHO OFF\r\nB:\r\nCALL B:\\RUN.BAT\r\nA:\\EXIT.COM\r\n");
  shell("mcopy -o -i " + quoted(boot) + " " + quoted(root / "AUTOEXEC.BAT") + " " +
        quoted(root / "EXIT.COM") + " ::/");

  // The cases' own floppy: 2.88 MB, for many files of 32 KB.
  shell("mformat -C -f 2880 -i " + quoted(disk) + " :: && mmd -i " + quoted(disk) + " ::K ::R");
  shell("mcopy -i " + quoted(disk) + " " + quoted(testing_dosbox::dosBuild() + "/TRELVAN.EXE") +
        " " + quoted(testing_dosbox::dosBuild() + "/CAPTURE.EXE") + " ::/");
  std::string batch;
  for (const DosCase& k : cases) {
    const std::string staged = root / "staged";
    shell("mmd -i " + quoted(disk) + " ::" + k.name);
    for (const auto& [name, bytes] : k.files) {
      writeFile(staged, bytes);
      shell("mcopy -i " + quoted(disk) + " " + quoted(staged) + " ::" + k.name + "/" + name);
      if (name != "123.SET") continue;
      if (k.readOnly) shell("mattrib -i " + quoted(disk) + " +r ::" + k.name + "/" + name);
      if (!k.attributes.empty()) {
        shell("mattrib -i " + quoted(disk) + " " + k.attributes + " ::" + k.name + "/" + name);
      }
    }
    writeFile(staged, k.keys);
    shell("mcopy -i " + quoted(disk) + " " + quoted(staged) + " ::K/" + k.name + ".KEY");
    const std::string r = "B:\\R\\" + k.name;
    const std::string input = !k.typed.empty()   ? ""
                              : k.device.empty() ? " <B:\\K\\" + k.name + ".KEY"
                                                 : " <" + k.device;
    batch += "CD \\" + k.name + "\r\n";
    batch += "B:\\CAPTURE.EXE " + (k.typed.empty() ? "" : "/K" + k.typed + " ") + r + ".ERR " + r +
             ".ST B:\\TRELVAN.EXE" + (k.args.empty() ? "" : " " + k.args) + input + " >" + r +
             ".OUT\r\n";
  }
  batch += "CD \\\r\n";
  writeFile(root / "RUN.BAT", batch);
  shell("mcopy -i " + quoted(disk) + " " + quoted(root / "RUN.BAT") + " ::/");

  // Ends by EXIT.COM (status 1 from QEMU) or, should DOS hang, the timeout.
  const std::string qemu =
      "cd " + quoted(root.path()) +
      " && timeout 120 qemu-system-i386 -m 16 -display none -vga std -nic none -no-reboot"
      " -drive file=A.IMG,if=floppy,format=raw -drive file=B.IMG,if=floppy,index=1,format=raw"
      " -boot a -device isa-debug-exit,iobase=0xf4,iosize=0x04 >qemu.log 2>&1";
  const int status = std::system(qemu.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
    throw std::runtime_error("FreeDOS did not finish its cases: " + readFile(root / "qemu.log"));
  }

  std::vector<DosResult> results;
  for (const DosCase& k : cases) {
    DosResult result;
    testing_dosbox::readStatusText(fromImage(disk, "R/" + k.name + ".ST", root), result);
    result.out = fromImage(disk, "R/" + k.name + ".OUT", root);
    result.err = fromImage(disk, "R/" + k.name + ".ERR", root);
    result.files = folderOf(disk, k.name, root);
    if (k.files.count("123.SET") != 0) {
      const std::string shown = root / "attributes";
      shell("mattrib -i " + quoted(disk) + " ::" + k.name + "/123.SET > " + quoted(shown) +
            " 2>/dev/null || true");
      // "  A  SH  ::DIR/123.SET": the letters before the name.
      std::string line = readFile(shown);
      line = line.substr(0, line.find("::"));
      for (const char ch : line) {
        if (ch != ' ' && ch != '\n') result.attributes += ch;
      }
    }
    results.push_back(result);
  }
  return results;
}

}  // namespace testing_freedos
