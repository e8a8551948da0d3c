// SPDX-License-Identifier: MIT
// The sample maker as a user runs it: what it writes, and the names and
// files it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "run.h"
#include "samples/images.h"

namespace {

using testing_run::listing;
using testing_run::readFile;
using testing_run::TempDir;

// The maker's status, run in `dir` with `args` (quoted for the shell).
int makeSample(const TempDir& dir, const std::string& args) {
  const std::string command =
      "cd '" + dir.path() + "' && '" TRELVAN_MAKE_SAMPLE "' " + args + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MakeSample, WritesOnlyWhatItIsAskedFor) {
  const std::string sample(reinterpret_cast<const char*>(samples::sampleImage().data()), 32768);
  struct Case {
    std::string args;
    int status;
    std::vector<std::string> files;  // the folder afterwards
  };
  const Case cases[] = {
      {"123.SET", 0, {"123.SET"}},
      {"--realistic 123.SET", 0, {"123.SET"}},
      // A name like an option is taken only after "--".
      {"-x", 2, {}},
      {"--help", 0, {}},
      {"-- -x", 0, {"-x"}},
      {"-- --help", 0, {"--help"}},
      {"a b", 2, {}},
      {"", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    TempDir dir;
    EXPECT_EQ(makeSample(dir, c.args), c.status);
    EXPECT_EQ(listing(dir.path()), c.files);
    if (c.args == "123.SET") {
      EXPECT_TRUE(readFile(dir / "123.SET") == sample);
    }
  }
}

TEST(MakeSample, NeverOverwrites) {
  TempDir dir;
  testing_run::writeFile(dir / "123.SET", "mine");
  EXPECT_EQ(makeSample(dir, "123.SET"), 1);
  EXPECT_EQ(readFile(dir / "123.SET"), "mine");
}

}  // namespace
