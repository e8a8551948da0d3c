// SPDX-License-Identifier: MIT
// What users of each system expect of its program: on Windows, help for
// "/?", a version resource that Explorer's Properties show, and a
// double-click way to the formats beyond the dialogue's menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "labels.h"
#include "run.h"
#include "samples/images.h"

namespace {

using samples::convertedFile;
using samples::sampleFile;
using testing_run::againstWindows;
using testing_run::readFile;
using testing_run::TempDir;
using testing_run::trelvan;
using testing_run::writeFile;

std::string fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Windows users ask for help with "/?"; on a POSIX system it is a name
// (one the shell may expand), and refused as any other argument.
ALIKE_TEST(Systems, SlashQuestionMarkAsTheSystemHasIt) {
  TempDir dir;
  const auto help = trelvan(dir.path(), {"--help"});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/?"}, std::vector<std::string>{"--check", "/?"}}) {
    const auto r = trelvan(dir.path(), args);
    if (againstWindows()) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, help.out);
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err.rfind("trelvan: unexpected argument '/?'\n", 0), 0u) << r.err;
    }
  }
  // Anything else stays refused.
  const auto r = trelvan(dir.path(), {"/?", "x"});
  EXPECT_EQ(r.status, 2);
  const std::string refused = againstWindows() ? "x" : "/?";
  EXPECT_EQ(r.err.rfind("trelvan: unexpected argument '" + refused + "'\n", 0), 0u) << r.err;
}

// The bytes of the program's version resource, as wrestool extracts them.
std::string versionResource(const std::string& program) {
  const std::string command = "wrestool -x --raw -t16 '" + program + "' 2>/dev/null";
  std::string bytes;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) bytes.append(buffer, n);
    pclose(p);
  }
  return bytes;
}

// The value of a string in the resource; its keys and values are UTF-16,
// here ASCII only.
std::string stringValue(const std::string& resource, const std::string& key) {
  std::string narrow;
  for (std::size_t i = 0; i + 1 < resource.size(); i += 2) narrow += resource[i];
  std::size_t at = narrow.find(key + '\0');
  if (at == std::string::npos) return "";
  at = narrow.find_first_not_of('\0', at + key.size());
  return at == std::string::npos ? "" : narrow.substr(at, narrow.find('\0', at) - at);
}

ALIKE_TEST(Systems, TheWindowsProgramNamesItsVersionInItsProperties) {
  if (!againstWindows()) GTEST_SKIP() << "the Windows program's version resource";
  if (std::system("command -v wrestool >/dev/null") != 0) {
    GTEST_SKIP() << "wrestool (package icoutils) reads the version resource";
  }
  const std::string resource = versionResource(fromEnvironment("TRELVAN_TEST_PROGRAM"));
  ASSERT_FALSE(resource.empty()) << "no version resource";
  for (const char* key : {"FileVersion", "ProductVersion"}) {
    EXPECT_EQ(stringValue(resource, key), TRELVAN_VERSION) << key;
  }
  EXPECT_EQ(stringValue(resource, "ProductName"), "trelvan");
  EXPECT_EQ(stringValue(resource, "OriginalFilename"), "trelvan.exe");
  // The numbers that Explorer shows as "File version", after the fixed
  // part's signature: major and minor, then patch and 0, as 16-bit halves
  // of two 32-bit words each.
  const std::size_t at = resource.find("\xBD\x04\xEF\xFE");
  ASSERT_NE(at, std::string::npos);
  auto word = [&](std::size_t offset) {
    return static_cast<unsigned char>(resource[at + offset]) |
           static_cast<unsigned char>(resource[at + offset + 1]) << 8;
  };
  const std::string numbers = std::to_string(word(10)) + "." + std::to_string(word(8)) + "." +
                              std::to_string(word(14)) + "." + std::to_string(word(12));
  EXPECT_EQ(numbers, std::string(TRELVAN_VERSION) + ".0");
}

// Every path reaches the system's wide-character calls made absolute, in
// the "\\?\" form that Windows takes past 260 characters. Wine takes long
// paths in any form, so the conversion is checked by its own program,
// built beside trelvan.exe.
ALIKE_TEST(Systems, TheWindowsProgramGivesEveryPathTheFormForAnyLength) {
  if (!againstWindows()) GTEST_SKIP() << "the Windows program's paths";
  const std::filesystem::path helper =
      std::filesystem::path(fromEnvironment("TRELVAN_TEST_PROGRAM")).parent_path() /
      "trelvan_text_test.exe";
  if (!std::filesystem::exists(helper)) {
    GTEST_SKIP() << "no " << helper << ": it is built with trelvan.exe";
  }
  TempDir dir;
  testing_run::Run how;
  how.dir = dir.path();
  how.command = {fromEnvironment("TRELVAN_TEST_RUNNER"), helper.string()};
  const auto r = testing_run::run(how);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

// trelvan-format7.cmd and trelvan-format8.cmd, double-clicked beside
// 123.SET, or with 123.SET or its folder dropped onto them: Explorer runs
// them with "cmd /c". They convert without the menu, give trelvan.exe's
// status, and wait for a key so that the window stays open.
ALIKE_TEST(Systems, TheLaunchersConvertWithoutTheMenuAndWait) {
  if (!againstWindows()) GTEST_SKIP() << "the Windows program's launchers";
  const std::filesystem::path program = fromEnvironment("TRELVAN_TEST_PROGRAM");
  enum class Way { DoubleClick, DropFolder, DropFile };
  struct Case {
    int format;
    Way way;
    bool convertedBefore;  // so that trelvan.exe refuses, with status 3
  };
  for (const Case c : {Case{7, Way::DoubleClick, false}, Case{8, Way::DoubleClick, false},
                       Case{8, Way::DropFolder, false}, Case{7, Way::DropFile, false},
                       Case{7, Way::DoubleClick, true}}) {
    SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(static_cast<int>(c.way)));
    TempDir dir;
    // The launcher beside trelvan.exe, in a folder named in another script.
    const std::string home = dir / "日本語";
    std::filesystem::create_directories(home);
    const std::string launcher = "trelvan-format" + std::to_string(c.format) + ".cmd";
    std::filesystem::copy_file(program, home + "/trelvan.exe");
    std::filesystem::copy_file(program.parent_path() / launcher, home + "/" + launcher);
    const std::string data = c.way == Way::DoubleClick ? home : dir / "Ελληνικά";
    std::filesystem::create_directories(data);
    const std::string before = c.convertedBefore ? convertedFile(sampleFile(), 1) : sampleFile();
    writeFile(data + "/123.SET", before);

    testing_run::Run how;
    how.dir = dir.path();  // the launcher goes by its own folder, not this
    how.input = "";
    how.command = {fromEnvironment("TRELVAN_TEST_RUNNER"), "cmd", "/c",
                   testing_run::shownPath(home + "/" + launcher)};
    if (c.way == Way::DropFolder) how.command.push_back(testing_run::shownPath(data));
    if (c.way == Way::DropFile) how.command.push_back(testing_run::shownPath(data + "/123.SET"));
    const auto r = testing_run::run(how);
    EXPECT_EQ(r.status, c.convertedBefore ? 3 : 0) << r.err;
    const std::size_t done = r.out.find("Installed Successfully");
    EXPECT_EQ(done != std::string::npos, !c.convertedBefore) << r.out;
    EXPECT_NE(r.out.find("Press any key", done == std::string::npos ? 0 : done), std::string::npos)
        << r.out;
    EXPECT_TRUE(readFile(data + "/123.SET") ==
                (c.convertedBefore ? before : convertedFile(sampleFile(), c.format)));
  }
}

}  // namespace
