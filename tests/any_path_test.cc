// SPDX-License-Identifier: MIT
// Folders of any name and any length, through the real binary: names in
// other scripts than Latin, and paths longer than Windows' old limit of
// 260 characters. The same on every system.
#include <gtest/gtest.h>

#include <algorithm>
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
using testing_run::listing;
using testing_run::readFile;
using testing_run::TempDir;
using testing_run::trelvan;
using testing_run::writeFile;

// `text` without its spaces and line ends: a message that names a path too
// long for one line is broken inside it, and unwrapping puts a space there.
std::string squeezed(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(),
                            [](char c) { return c == ' ' || c == '\r' || c == '\n'; }),
             text.end());
  return text;
}

// Five folders of sixty characters, one inside the other.
std::string deepFolder() {
  std::string path;
  for (char c = 'a'; c < 'f'; ++c) {
    path += (path.empty() ? "" : "/") + std::string(60, c);
  }
  return path;
}

ALIKE_TEST(AnyPath, ConvertCheckAndUndoNameTheFolderAsSpelled) {
  struct Case {
    std::string folder;  // under the test's folder
    bool absolute;       // given to -C from the root, else from the test's folder
  };
  const std::string deep = deepFolder();
  for (const Case& c :
       {Case{"日本語", false}, Case{"Ελληνικά", false}, Case{deep, false}, Case{deep, true}}) {
    SCOPED_TRACE(c.folder.substr(0, 20) + (c.absolute ? " absolute" : " relative"));
    TempDir dir;
    std::filesystem::create_directories(dir / c.folder);
    const std::string where = testing_run::shownPath(dir / c.folder);
    ASSERT_GT(where.size(), c.folder == deep ? 260u : 0u);
    // As the user types it, and as the program joins a name to it.
    std::string given = c.absolute ? where : c.folder;
    if (againstWindows()) std::replace(given.begin(), given.end(), '/', '\\');
    const std::string shown = given + (againstWindows() ? "\\" : "/") + "123.SET";
    const std::string from = c.absolute ? "/" : dir.path();
    auto r = trelvan(from, {"-C", given, "--check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(squeezed(r.err), squeezed("trelvan: " + shown + ": no such file in " + where));

    writeFile(dir / c.folder + "/123.SET", sampleFile());
    r = trelvan(from, {"-C", given, "--check"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(squeezed(r.out.substr(0, r.out.find("\n 1 "))), squeezed(shown + ":"));
    r = trelvan(from, {"-C", given, "--format", "7"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(readFile(dir / c.folder + "/123.SET") == convertedFile(sampleFile(), 7));
    r = trelvan(from, {"-C", given, "--format", "8"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(squeezed(r.err.substr(0, r.err.find(';'))),
              squeezed("trelvan: " + shown + ": converted to format 7 already"));
    r = trelvan(from, {"-C", given, "--undo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(readFile(dir / c.folder + "/123.SET") == sampleFile());
    EXPECT_EQ(listing(dir / c.folder), std::vector<std::string>{"123.SET"});
  }
}

}  // namespace
