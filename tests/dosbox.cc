#include "dosbox.h"

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>

#include "run.h"

namespace testing_dosbox {
namespace {

using testing_run::listing;
using testing_run::readFile;
using testing_run::TempDir;
using testing_run::writeFile;

void shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

std::string dosLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void readFolder(const std::string& dir, DosResult& result) {
  for (const std::string& name : listing(dir)) result.files[name] = readFile(dir + "/" + name);
}

}  // namespace

std::string dosBuild() {
  const char* dir = std::getenv("TRELVAN_DOS_BUILD");
  return dir != nullptr ? dir : "";
}

std::vector<DosResult> runUnderDosbox(const std::vector<DosCase>& cases) {
  TempDir root;
  const std::string c = root / "c";
  const std::string image = root / "floppy.img";
  bool floppy = false;
  shell("mkdir -p '" + c + "/K' '" + c + "/R' && cp '" + dosBuild() + "/TRELVAN.EXE' '" +
        dosBuild() + "/CAPTURE.EXE' '" + c + "'");

  std::vector<std::string> batch;
  for (const DosCase& k : cases) {
    writeFile(c + "/K/" + k.name + ".KEY", k.keys);
    if (k.onFloppy) {
      if (!floppy) shell("mformat -C -f 1440 -i '" + image + "' ::");
      floppy = true;
      shell("mmd -i '" + image + "' ::" + k.name);
      for (const auto& [name, bytes] : k.files) {
        const std::string staged = root / "staged";
        writeFile(staged, bytes);
        shell("mcopy -i '" + image + "' '" + staged + "' ::" + k.name + "/" + name);
        if (k.readOnly && name == "123.SET") {
          shell("mattrib -i '" + image + "' +r ::" + k.name + "/" + name);
        }
      }
      if (!k.fillFloppy.empty()) {
        // What is left on the image: a file takes all but a few clusters.
        shell("set -e; free=$(mdir -i '" + image +
              "' :: | awk '/bytes free/ {gsub(/[^0-9]/, \"\"); print}'); head -c $((free - " +
              k.fillFloppy + ")) /dev/zero > '" + root / "fill" + "'; mcopy -i '" + image + "' '" +
              root / "fill" + "' ::" + k.name + "/FILL.BIN");
      }
    } else {
      const std::string dir = c + "/" + k.name;
      mkdir(dir.c_str(), 0755);
      for (const auto& [name, bytes] : k.files) writeFile(dir + "/" + name, bytes);
    }
    const std::string r = "C:\\R\\" + k.name;
    batch.push_back(k.onFloppy ? "A:" : "C:");
    batch.push_back("CD \\" + k.name);
    const std::string input = !k.typed.empty()   ? ""
                              : k.device.empty() ? " <C:\\K\\" + k.name + ".KEY"
                                                 : " <" + k.device;
    batch.push_back("C:\\CAPTURE.EXE " + (k.typed.empty() ? "" : "/K" + k.typed + " ") + r +
                    ".ERR " + r + ".ST C:\\TRELVAN.EXE" + (k.args.empty() ? "" : " " + k.args) +
                    input + " >" + r + ".OUT");
  }
  batch.push_back("C:");
  writeFile(c + "/RUN.BAT", dosLines(batch));

  // DOSBox's own status is always 0, and a program that waits for the real
  // keyboard waits for good: the time limit is what ends a hung session.
  const char* source = TRELVAN_SOURCE_DIR;
  shell("cd '" + root.path() + "' && HOME='" + root.path() +
        "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox -conf '" + source +
        "/tests/dos/dosbox.conf' -c 'mount c \"" + c + "\"'" +
        (floppy ? " -c 'imgmount a \"" + image + "\" -t floppy'" : std::string()) +
        " -c c: -c 'call RUN.BAT' -c exit >dosbox.log 2>&1");

  std::vector<DosResult> results;
  for (const DosCase& k : cases) {
    DosResult result;
    result.status = readFile(c + "/R/" + k.name + ".ST");
    result.out = readFile(c + "/R/" + k.name + ".OUT");
    result.err = readFile(c + "/R/" + k.name + ".ERR");
    if (k.onFloppy) {
      const std::string out = root / ("from-" + k.name);
      shell("mcopy -s -n -i '" + image + "' ::" + k.name + " '" + out + "'");
      readFolder(out, result);
      result.files.erase("FILL.BIN");
    } else {
      readFolder(c + "/" + k.name, result);
    }
    results.push_back(result);
  }
  return results;
}

}  // namespace testing_dosbox
