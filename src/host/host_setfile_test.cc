// SPDX-License-Identifier: MIT
#include "host/host_setfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "run.h"

namespace {

using testing_run::readFile;
using testing_run::TempDir;
using testing_run::writeFile;

std::string bytesOf(std::size_t n, char seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + static_cast<char>(i % 13));
  return s;
}

// Opens, locks, loads, flips the first byte and stores, as a conversion does.
host::Failure convertOnce(const std::string& dir, host::SetFileImage& image) {
  host::SetFile file;
  host::Failure f = host::openSetFile(dir, file);
  if (f.ok()) f = host::lockSetFile(file);
  if (f.ok()) f = host::loadSetFile(file, image);
  if (f.ok()) {
    image.bytes[0] ^= 0xFF;
    f = host::storeSetFile(file, image);
  }

  return f;
}

TEST(SetFile, LengthsAndTails) {
  struct Case {
    std::size_t length;
    std::size_t after;
  };
  for (const Case c : {Case{0, 32768}, Case{100, 32768}, Case{32767, 32768}, Case{32768, 32768},
                       Case{32769, 32769}, Case{200000, 200000}}) {
    SCOPED_TRACE(c.length);
    TempDir dir;
    const std::string old = bytesOf(c.length, 'A');
    writeFile(dir / "123.SET", old);
    static host::SetFileImage image;
    ASSERT_TRUE(convertOnce(dir.path(), image).ok());
    const std::string now = readFile(dir / "123.SET");
    ASSERT_EQ(now.size(), c.after);
    std::string expected = old;
    expected.resize(c.after, '\0');
    expected[0] = static_cast<char>(expected[0] ^ 0xFF);
    EXPECT_TRUE(now == expected);
    EXPECT_EQ(testing_run::listing(dir.path()), std::vector<std::string>{"123.SET"});
  }
}

TEST(SetFile, ZeroFillsAShortFile) {
  TempDir dir;
  writeFile(dir / "123.set", std::string(10, '\x55'));
  host::SetFile file;
  ASSERT_TRUE(host::openSetFile(dir.path(), file).ok());
  static host::SetFileImage image;
  std::memset(image.bytes, 0xEE, sizeof image.bytes);
  ASSERT_TRUE(host::loadSetFile(file, image).ok());

  EXPECT_EQ(image.bytes[9], 0x55);
  for (std::size_t i = 10; i < engine::kImageSize; ++i) ASSERT_EQ(image.bytes[i], 0) << i;
}

TEST(SetFile, ALinkStaysALinkAndItsTargetChanges) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "real").c_str(), 0755), 0);
  writeFile(dir / "real/lotus.set", bytesOf(40000, 'a'));
  ASSERT_EQ(symlink("real/lotus.set", (dir / "123.SET").c_str()), 0);
  static host::SetFileImage image;
  ASSERT_TRUE(convertOnce(dir.path(), image).ok());
  struct stat st;
  ASSERT_EQ(lstat((dir / "123.SET").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readFile(dir / "real/lotus.set")[0], static_cast<char>('a' ^ 0xFF));
  EXPECT_EQ(testing_run::listing(dir / "real"), std::vector<std::string>{"lotus.set"});
}

TEST(SetFile, KeepsPermissionBits) {
  TempDir dir;
  writeFile(dir / "123.SET", bytesOf(32768, 'x'));
  ASSERT_EQ(chmod((dir / "123.SET").c_str(), 0640), 0);
  static host::SetFileImage image;
  ASSERT_TRUE(convertOnce(dir.path(), image).ok());
  struct stat st;
  ASSERT_EQ(stat((dir / "123.SET").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Another run's files, by this program or TRELVAN.EXE, or a directory in
// the way of the new file: nothing is converted beside them, and nothing of
// theirs is touched.
TEST(SetFile, ConvertsNothingBesideAnotherRunsFiles) {
  const struct {
    const char* name;
    bool directory;
  } cases[] = {
      {"123SET.NEW", false},   {"123set.new", false}, {"123SET.OLD", false},
      {"123.SET.lock", false}, {"123SET.NEW", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.directory ? " (a directory)" : ""));
    TempDir dir;
    const std::string old = bytesOf(32768, 'x');
    writeFile(dir / "123.SET", old);
    if (c.directory) {
      ASSERT_EQ(mkdir((dir / c.name).c_str(), 0755), 0);
    } else {
      writeFile(dir / c.name, "someone else's");
    }
    static host::SetFileImage image;
    const host::Failure f = convertOnce(dir.path(), image);
    EXPECT_EQ(f.problem, host::Problem::Leftover);
    EXPECT_EQ(readFile(dir / "123.SET"), old);
    if (!c.directory) {
      EXPECT_EQ(readFile(dir / c.name), "someone else's");
    }
    EXPECT_EQ(host::checkSetFile(dir.path(), host::Intent::Read).problem, host::Problem::None);
  }
}

bool interruptHeld() {
  sigset_t now;
  sigprocmask(SIG_BLOCK, nullptr, &now);
  return sigismember(&now, SIGINT) == 1;
}

TEST(SetFile, WhoeverOwnsTheFileLastTakesTheLockAndTheHoldWithIt) {
  TempDir dir;
  writeFile(dir / "123.SET", bytesOf(32768, 'x'));
  ASSERT_FALSE(interruptHeld());
  {
    host::SetFile owner;
    {
      host::SetFile first;
      ASSERT_TRUE(host::openSetFile(dir.path(), first).ok());
      ASSERT_TRUE(host::lockSetFile(first).ok());
      EXPECT_TRUE(interruptHeld());
      owner = std::move(first);
    }
    // The moved-from file gave up nothing that is not its own.
    EXPECT_TRUE(testing_run::readFile(dir / "123SET.NEW").empty());
    EXPECT_EQ(testing_run::listing(dir.path()),
              (std::vector<std::string>{"123.SET", "123SET.NEW"}));
    EXPECT_TRUE(interruptHeld());
  }
  EXPECT_EQ(testing_run::listing(dir.path()), std::vector<std::string>{"123.SET"});
  EXPECT_FALSE(interruptHeld());
}

TEST(SetFile, FindsTheOneNameInAnyCase) {
  struct Case {
    std::vector<std::string> names;
    host::Problem problem;
  };
  const Case cases[] = {
      {{"123.SET"}, host::Problem::None},
      {{"123.set"}, host::Problem::None},
      {{"123.Set", "other.set"}, host::Problem::None},
      {{}, host::Problem::Missing},
      {{"123.SE", "1234.SET", "123.SET.bak"}, host::Problem::Missing},
      {{"123.SET", "123.set"}, host::Problem::Ambiguous},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const auto& name : c.names) writeFile(dir / name, "x");
    host::SetFile file;
    const host::Failure f = host::openSetFile(dir.path(), file);

    EXPECT_EQ(f.problem, c.problem) << (c.names.empty() ? "(none)" : c.names[0]);
    if (f.ok()) {
      EXPECT_EQ(file.shown(), dir / c.names[0]);
    }
  }
}

}  // namespace
