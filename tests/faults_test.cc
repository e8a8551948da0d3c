// SPDX-License-Identifier: MIT
// The promises under faults, through the real binary: 123.SET ends exactly
// as it was or exactly converted, no lock or stray file is left after a
// failure, and the status and the message tell the truth.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/dialogue.h"
#include "engine/patch.h"
#include "run.h"
#include "samples/images.h"

namespace {

using samples::convertedFile;
using samples::sampleFile;
using testing_run::listing;
using testing_run::readFile;
using Launch = testing_run::Run;
using testing_run::TempDir;
using testing_run::writeFile;

// Drives the real binary in temporary folders and compares 123.SET byte for byte with what
// sampleFile and convertedFile give. The faults come from strace's error injection, small tmpfs
// mounts, SIGKILL, odd file types, random keys, unwritable output and runs in parallel. A typical
// test writes the sample, fills in a Launch with folder, arguments and wrapper, runs it, then
// checks status, messages, file and the folder's listing, where a leftover 123SET.NEW would show.
// Only the kill test accepts that file afterwards. Tests that need strace or a mount skip
// themselves where they cannot have it.
bool haveStrace() {
  return access("/usr/bin/strace", X_OK) == 0;
}

// strace with these arguments, ready to run trelvan. LeakSanitizer cannot
// stop a traced process to look for leaks, so it stays off there.
std::vector<std::string> strace(std::vector<std::string> args) {
  // -qq and -o /dev/null keep the trace out of standard error, which the tests match against
  // trelvan's own messages. env sets the variable for strace, and the traced program inherits it.
  std::vector<std::string> wrapper = {
      "/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "/usr/bin/strace", "-qq", "-o", "/dev/null"};
  wrapper.insert(wrapper.end(), args.begin(), args.end());
  return wrapper;
}

// Each row runs trelvan once in a fresh folder with one system call made to fail. The row with
// pread64, 123.SET, 2 and EIO turns into inject=pread64:error=EIO:when=2, limited by -P to that
// file, so the first read works and the second fails. The status then picks the checks: 0 asks for
// the converted bytes, 1 for the old ones.
TEST(Faults, EachFailingCallLeavesTheFileAsItWas) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  struct Case {
    const char* call;
    const char* path;  // the file the call is about, in the test's folder
    int when;          // which of those calls fails
    const char* error;
    int status;
    // With status 0 an empty part also demands an empty standard error, so a call repeated after
    // EINTR must pass without a word.
    std::string message;  // a part of standard error
  };
  // One call can matter at several points, so the count is part of the row: the first openat of
  // 123.SET that fails gives "cannot read it", the second "cannot open". Errors up to the rename
  // must leave the old file; the fsync of "." comes when the new file is already in place, so it
  // can only warn.
  const Case cases[] = {
      {"getdents64", ".", 1, "EIO", 1, "trelvan: .: cannot read the directory: Input/output error"},
      {"openat", "123.SET", 1, "EACCES", 1, "trelvan: 123.SET: cannot read it: Permission denied"},
      {"openat", "123.SET", 2, "EMFILE", 1, "trelvan: 123.SET: cannot open: Too many open files"},
      {"openat", "123SET.NEW", 1, "EACCES", 1,
       "trelvan: 123SET.NEW: cannot create the new file: Permission denied"},
      {"pread64", "123.SET", 1, "EIO", 1, "trelvan: 123.SET: read failed: Input/output error"},
      {"pread64", "123.SET", 2, "EIO", 1, "trelvan: 123.SET: read failed: Input/output error"},
      {"pwrite64", "123SET.NEW", 1, "ENOSPC", 1,
       "trelvan: 123SET.NEW: write failed, disk full: No space left on device; 123.SET is "
       "unchanged"},
      {"pwrite64", "123SET.NEW", 2, "EIO", 1, "write failed: Input/output error"},
      {"pwrite64", "123SET.NEW", 3, "EFBIG", 1, "write failed: File too large"},
      {"ftruncate", "123SET.NEW", 1, "EIO", 1,
       "trelvan: 123SET.NEW: cannot set its length: Input/output error; 123.SET is unchanged"},
      {"fchown", "123SET.NEW", 1, "EIO", 1,
       "trelvan: 123SET.NEW: cannot give the new file 123.SET's owner (uid 0): Input/output "
       "error; 123.SET is unchanged"},
      {"fchmod", "123SET.NEW", 1, "EPERM", 1,
       "trelvan: 123SET.NEW: cannot give the new file 123.SET's permissions: Operation not "
       "permitted; 123.SET is unchanged"},
      {"fsync", "123SET.NEW", 1, "EIO", 1,
       "trelvan: 123SET.NEW: fsync failed: Input/output error; 123.SET is unchanged"},
      {"fsync", "123SET.NEW", 1, "EDQUOT", 1, "fsync failed, disk full"},
      {"close", "123SET.NEW", 1, "EIO", 1, "write failed: Input/output error"},
      {"rename", "123SET.NEW", 1, "EACCES", 1,
       "trelvan: 123.SET: cannot replace the file with its converted copy: Permission denied; "
       "123.SET is unchanged"},
      // Only durability is lost: the file is converted and the user is told.
      {"fsync", ".", 1, "EIO", 0, "warning: converted, but the directory could not be synced"},
      // Interrupted calls are made again.
      {"openat", "123SET.NEW", 1, "EINTR", 0, ""},
      {"pread64", "123.SET", 1, "EINTR", 0, ""},
      {"pwrite64", "123SET.NEW", 2, "EINTR", 0, ""},
      {"fsync", "123SET.NEW", 1, "EINTR", 0, ""},
      {"fchown", "123SET.NEW", 1, "EINTR", 0, ""},
      {"fchmod", "123SET.NEW", 1, "EINTR", 0, ""},
      {"ftruncate", "123SET.NEW", 1, "EINTR", 0, ""},
      {"rename", "123SET.NEW", 1, "EINTR", 0, ""},
      {"openat", ".", 1, "EINTR", 0, ""},
      {"getdents64", ".", 1, "EINTR", 0, ""},
      {"openat", "123.SET", 1, "EINTR", 0, ""},
      // The owner is ours, but not the group: converted, with a word about it.
      {"fchown", "123SET.NEW", 1, "EPERM", 0,
       "trelvan: 123.SET: warning: converted, but the file could not keep its group (gid 0"},
  };
  // Long enough for a tail of two chunks: three writes in all.
  const std::string old = sampleFile(32768 + 65536 + 4000);
  for (const Case& c : cases) {
    const std::string what = std::string(c.call) + " #" + std::to_string(c.when) + " of " + c.path +
                             " fails with " + c.error;
    SCOPED_TRACE(what);
    TempDir dir;
    writeFile(dir / "123.SET", old);
    Launch how;
    how.dir = dir.path();
    how.args = {"--format", "2"};
    // The path is given twice because strace compares names in two ways: a call such as openat
    // passes the relative name, while a call on a descriptor, such as pwrite64, is matched by the
    // full path behind it.
    how.wrapper = strace(
        {"-e", std::string("trace=") + c.call, "-e",
         std::string("inject=") + c.call + ":error=" + c.error + ":when=" + std::to_string(c.when),
         "-P", c.path, "-P", dir / c.path});
    auto r = testing_run::run(how);
    // strace says how it took a relative path; that is not trelvan's.
    const std::string note = "/usr/bin/strace: Requested path";
    // Removes each such line together with its newline, so that the rows with an empty message can
    // ask for a standard error with nothing in it.
    for (std::size_t at; (at = r.err.find(note)) != std::string::npos;) {
      r.err.erase(at, r.err.find('\n', at) + 1 - at);
    }
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.out, " Installed Successfully\r\n");
      EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(old, 2));
      if (c.message.empty()) {
        EXPECT_EQ(r.err, "");
      }
    } else {
      EXPECT_EQ(r.out, "");
      EXPECT_TRUE(readFile(dir / "123.SET") == old);
    }
    // Holds for both outcomes: after a failure 123SET.NEW must have been removed, after a success
    // it must have been renamed over 123.SET.
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"123.SET"});
  }
}

// The folder holds the name in lower case, and the message has to repeat it that way, although the
// new file is still called 123SET.NEW.
TEST(Faults, AFailedWriteNamesTheFileAsFound) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  writeFile(dir / "123.set", sampleFile());
  Launch how;
  how.dir = dir.path();
  how.args = {"-f", "1"};
  // Without a "when" the error hits each matching pwrite64, so the very first write fails.
  how.wrapper = strace({"-e", "trace=pwrite64", "-e", "inject=pwrite64:error=ENOSPC", "-P",
                        "123SET.NEW", "-P", dir / "123SET.NEW"});
  const auto r = testing_run::run(how);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("; 123.set is unchanged\n"), std::string::npos) << r.err;
  EXPECT_TRUE(readFile(dir / "123.set") == sampleFile());
}

// The injected error falls on the second read, after the Enter that answers the checklist. The 2
// waiting in the file must therefore never count as a choice, and the run ends with status 1 and
// the old file.
TEST(Faults, AFailingKeyboardChoosesNothing) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  TempDir dir, keys;
  writeFile(dir / "123.SET", sampleFile());
  writeFile(keys / "keys", "\r2");
  Launch how;
  how.dir = dir.path();
  // Standard input is a real file here, so it has a path that strace's -P can match. It lies in a
  // folder of its own, apart from 123.SET.
  how.inputFile = keys / "keys";
  how.wrapper =
      strace({"-e", "trace=read", "-e", "inject=read:error=EIO:when=2", "-P", keys / "keys"});
  const auto r = testing_run::run(how);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no format was chosen: cannot read standard input: Input/output error"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());
}

// A small tmpfs of its own, unmounted when done.
class SmallDisk {
 public:
  // A failed mount, for instance without the privilege, does not throw: it leaves mounted() false
  // and the reason in why(), and the test must ask before it uses the folder. errno is read
  // directly after the mount, before another call can change it.
  SmallDisk(const std::string& at, const char* options) : at_(at) {
    mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
    if (!mounted_) why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  }
  ~SmallDisk() {
    // MNT_DETACH takes the mount out of the tree at once, even if something still holds a file
    // open there.
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  std::string at_;
  bool mounted_ = false;
  std::string why_;
};

// The disk has 96 * 1024 = 98304 bytes. A sample of 65536 leaves 32768 free, the two figures that
// the message must name.
TEST(Faults, ARealFullDisk) {
  TempDir dir;
  const std::string disk = dir / "disk";
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  // Declared after `dir`, so it is destroyed before it: the tmpfs is unmounted while the folder
  // that it covers still exists.
  SmallDisk small(disk, "size=96k");
  if (!small.mounted()) GTEST_SKIP() << small.why();
  // 64 KiB of 96: no room for a second copy. It is refused before the
  // dialogue asks anything.
  const std::string old = sampleFile(65536);
  writeFile(disk + "/123.SET", old);
  // Once with the format on the command line and once with the dialogue. The keys would pick
  // format 3, but standard output has to stay empty, which shows that the refusal came before the
  // checklist.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-f", "3"}, std::vector<std::string>{}}) {
    const auto r = testing_run::trelvan(disk, args, "\r3");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("trelvan: 123.SET: not enough room on the disk for the new file: it "
                         "needs 65536 bytes and 32768 are free"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(readFile(disk + "/123.SET") == old);
    EXPECT_EQ(listing(disk), std::vector<std::string>{"123.SET"});
  }
  // What fits is converted; a preview needs no room.
  EXPECT_EQ(testing_run::trelvan(disk, {"-n", "-f", "3"}).status, 0);
  // The default sample is 32768 bytes long, so 65536 are free and its copy fits.
  writeFile(disk + "/123.SET", sampleFile());
  EXPECT_EQ(testing_run::trelvan(disk, {"-f", "3"}).status, 0);
}

TEST(Faults, AReadOnlyFileSystem) {
  TempDir dir;
  const std::string ro = dir / "ro";
  ASSERT_EQ(mkdir(ro.c_str(), 0755), 0);
  SmallDisk disk(ro, "size=256k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  writeFile(ro + "/123.SET", sampleFile());
  // The remount comes after the sample is written, since nothing can be put there later. It
  // changes the flags of the same tmpfs, so the file stays.
  if (mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    GTEST_SKIP() << "cannot make the tmpfs read-only: " << std::strerror(errno);
  }
  auto r = testing_run::trelvan(ro, {"-f", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("123.SET: on a read-only file system, so it cannot be converted"),
            std::string::npos)
      << r.err;
  // A check only reads, so the read-only mount must not stop it.
  r = testing_run::trelvan(ro, {"--check"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(readFile(ro + "/123.SET") == sampleFile());
}

// Starts a conversion 200 times and kills it after 0 to 19999 microseconds. 123.SET must hold the
// whole old or the whole new contents each time; a 123SET.NEW left behind is allowed, but the next
// run must refuse to work and give advice that fits it.
TEST(Faults, KilledAtARandomMomentLeavesOldOrNewAndAtMostTheLock) {
  TempDir dir;
  // 1 MiB makes the copying take longer, so more of the kills fall while 123SET.NEW exists.
  const std::string old = sampleFile(1 << 20);
  const std::string now = convertedFile(old, 2);
  // The fixed seed repeats the same delays in each run of the test; where a kill lands still
  // depends on the machine.
  std::mt19937 random(2026);
  int killedWithLock = 0;
  for (int round = 0; round < 200; ++round) {
    writeFile(dir / "123.SET", old);
    const pid_t pid = fork();
    // The child leaves by _exit if chdir or execl fails, so it never returns into the test program
    // or runs its exit handlers a second time.
    if (pid == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execl(TRELVAN_BINARY, TRELVAN_BINARY, "-f", "2", static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    // A child that has already ended stays a zombie until waitpid, so the pid cannot belong to
    // another process by now.
    kill(pid, SIGKILL);
    // Waiting comes before reading: once the child is reaped, it can no longer change the file or
    // the folder.
    waitpid(pid, nullptr, 0);
    const std::string after = readFile(dir / "123.SET");
    ASSERT_TRUE(after == old || after == now) << "torn file in round " << round;
    const auto names = listing(dir.path());
    // Two names mean that the kill came between the creation of 123SET.NEW and its rename or
    // removal. The lock is expected second, as '.' sorts before 'S'.
    if (names.size() == 2) {
      ASSERT_EQ(names[1], "123SET.NEW") << "round " << round;
      ++killedWithLock;
      // The next run says so and changes nothing.
      const auto r = testing_run::trelvan(dir.path(), {"-f", "2"});
      ASSERT_EQ(r.status, 1);
      ASSERT_NE(r.err.find("123.SET: a conversion is running or was stopped; if none is "
                           "running: 123SET.NEW "),
                std::string::npos)
          << r.err;
      // Whatever the kill left, it is never called a file to delete unless
      // it is one that can go.
      const bool canGo =
          r.err.find("123SET.NEW is empty, delete it") != std::string::npos ||
          r.err.find("123SET.NEW is a partial copy of 123.SET, delete it") != std::string::npos ||
          r.err.find("123SET.NEW is incomplete, delete it") != std::string::npos;
      const bool kept = r.err.find("move it out of the folder") != std::string::npos;
      // Exactly one kind of advice may appear: delete the file, or move it out of the folder.
      ASSERT_TRUE(canGo != kept) << r.err;
      ASSERT_TRUE(readFile(dir / "123.SET") == after);
      // Clears the lock for the next round, which would otherwise be refused before it converted
      // anything.
      unlink((dir / "123SET.NEW").c_str());
    } else {
      ASSERT_EQ(names, std::vector<std::string>{"123.SET"}) << "round " << round;
    }
  }
  // The count varies with the machine's speed, so it is printed and not checked.
  std::printf("killed while holding the lock: %d of 200\n", killedWithLock);
}

TEST(Faults, StrangeFiles) {
  TempDir dir;
  // A device node of its own (as root), not just a link to one.
  if (mknod((dir / "123.SET").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    const auto r = testing_run::trelvan(dir.path(), {"-f", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a regular file: it is a device"), std::string::npos) << r.err;
    unlink((dir / "123.SET").c_str());
  }
  // A link to a FIFO must not hang either.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  // Opening a FIFO for reading normally waits for a writer, and none comes here, so a run that
  // opened it in the plain way would never return.
  ASSERT_EQ(symlink("fifo", (dir / "123.set").c_str()), 0);
  const auto r = testing_run::trelvan(dir.path(), {"--check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("123.set: not a regular file: it is a FIFO"), std::string::npos) << r.err;
}

// Builds a file of 1 GiB that is nearly all hole, with marks in the middle and at the very end,
// and checks that the conversion changes the first 32768 bytes and carries the rest over.
TEST(Faults, AHugeSparseFileKeepsItsTailInLittleMemory) {
  TempDir dir;
  const std::string path = dir / "123.SET";
  writeFile(path, sampleFile());
  const off_t size = off_t{1} << 30;
  {
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "middle", 6, size / 2), 6);
    // Writing the last 3 bytes at size - 3 also sets the file's length to exactly 1 << 30.
    ASSERT_EQ(pwrite(fd, "end", 3, size - 3), 3);
    close(fd);
  }
  const auto r = testing_run::trelvan(dir.path(), {"-f", "6"});
  EXPECT_EQ(r.status, 0) << r.err;
#ifndef TRELVAN_SANITIZED  // the sanitizers' own memory would count
  // A limit of 16 MiB rules out holding the whole file in memory.
  EXPECT_LT(r.peakKiB, 16 * 1024);
#endif
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, size);
  // Still sparse: the holes were not written out.
  EXPECT_LT(st.st_blocks * 512, 16 << 20);
  const int fd = open(path.c_str(), O_RDONLY);
  char head[32768], middle[6], end[3];
  ASSERT_EQ(pread(fd, head, sizeof head, 0), 32768);
  ASSERT_EQ(pread(fd, middle, 6, size / 2), 6);
  ASSERT_EQ(pread(fd, end, 3, size - 3), 3);
  close(fd);
  EXPECT_TRUE(std::string(head, sizeof head) == convertedFile(sampleFile(), 6));
  EXPECT_EQ(std::string(middle, 6), "middle");
  EXPECT_EQ(std::string(end, 3), "end");
}

// Feeds 1 to 12 random keys and rebuilds what the dialogue must print for them. For the keys
// "5x73" the 5 only answers the checklist, x and 7 bring the menu again, and 3 chooses format 3.
TEST(Faults, RandomKeysPickTheFirstDigitAfterTheFirstKey) {
  const std::string checklistEnd = " Press Enter Key to continue\r\n";
  const std::string menu(core::kMenuText, core::shownLength(core::kMenuText));
  std::mt19937 random(99);
  TempDir dir;
  for (int round = 0; round < 60; ++round) {
    std::string keys(1 + random() % 12, '\0');
    // About a third of the keys are drawn as digits, so that formats are chosen often enough; 0,
    // 7, 8 and 9 among them must be refused. The others can be any byte, zero included.
    for (char& k : keys) k = static_cast<char>(random() % 3 == 0 ? '0' + random() % 10 : random());
    writeFile(dir / "123.SET", sampleFile());
    const auto r = testing_run::trelvan(dir.path(), {}, keys);
    // The expected transcript, key by key.
    int format = 0;
    // The first key is echoed but never chooses, even if it is a digit from 1 to 6.
    std::string transcript = keys.substr(0, 1);
    // Each later key is echoed after a fresh menu, and the loop stops at the first valid digit,
    // since keys after it must leave no trace in the output.
    for (std::size_t i = 1; i < keys.size() && format == 0; ++i) {
      transcript += menu + keys[i];
      if (keys[i] >= '1' && keys[i] <= '6') format = keys[i] - '0';
    }
    // With no valid digit the menu is shown once more before the end of the input is noticed. A
    // single key thus gives that key and one menu.
    if (format == 0) transcript += menu;
    const std::size_t start = r.out.find(checklistEnd);
    ASSERT_NE(start, std::string::npos);
    std::string shown = r.out.substr(start + checklistEnd.size());
    if (format != 0) {
      ASSERT_EQ(r.status, 0) << r.err;
      transcript += " Installed Successfully\r\n";
      ASSERT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), format)) << round;
    } else {
      ASSERT_EQ(r.status, 1);
      ASSERT_TRUE(readFile(dir / "123.SET") == sampleFile());
    }
    ASSERT_TRUE(shown == transcript) << "round " << round;
  }
}

// Whether the run converts or gives up is left open, but it must not die of a signal, leave a
// mixed file or a lock, or report anything but status 1 with the old file in place.
TEST(Faults, OutputThatCannotBeWritten) {
  for (const auto output : {Launch::Output::Closed, Launch::Output::BrokenPipe}) {
    for (const bool dialogue : {true, false}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(output)) + (dialogue ? " dialogue" : " -f"));
      TempDir dir;
      writeFile(dir / "123.SET", sampleFile());
      Launch how;
      how.dir = dir.path();
      how.output = output;
      how.input = "\r2";
      if (!dialogue) how.args = {"-f", "2"};
      const auto r = testing_run::run(how);
      EXPECT_EQ(r.signal, 0);
      const std::string now = readFile(dir / "123.SET");
      EXPECT_TRUE(now == sampleFile() || now == convertedFile(sampleFile(), 2));
      if (now == sampleFile()) {
        EXPECT_EQ(r.status, 1);
      }
      EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"123.SET"});
      if (output == Launch::Output::BrokenPipe) {
        EXPECT_NE(r.err.find("standard output: Broken pipe"), std::string::npos) << r.err;
      }
    }
  }
}

// These three commands leave 123.SET alone, so here, unlike in a conversion, death by SIGPIPE is
// the expected end.
TEST(Faults, ReportsIntoAClosedPipeEndQuietly) {
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check"}, std::vector<std::string>{"-n", "-f", "2"},
        std::vector<std::string>{"--help"}}) {
    for (const bool ignored : {false, true}) {
      SCOPED_TRACE(args[0] + (ignored ? ", SIGPIPE ignored" : ""));
      Launch how;
      how.dir = dir.path();
      how.args = args;
      how.output = Launch::Output::BrokenPipe;
      // An ignored signal stays ignored across exec, so the write then fails with EPIPE and
      // trelvan has to report it itself.
      how.ignorePipeSignal = ignored;
      const auto r = testing_run::run(how);
      if (ignored) {
        // A caller that ignores the signal hears of the error, as from GNU tools.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "trelvan: standard output: Broken pipe\n");
      } else {
        EXPECT_EQ(r.signal, SIGPIPE);
        EXPECT_EQ(r.err, "");
      }
    }
  }
  EXPECT_TRUE(readFile(dir / "123.SET") == sampleFile());
}

TEST(Faults, ThirtyAtOnceConvertOnce) {
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  constexpr std::size_t kRuns = 30;
  std::vector<std::thread> threads;
  std::vector<testing_run::Result> results(kRuns);
  for (std::size_t i = 0; i < kRuns; ++i) {
    // `i` is captured by value because the loop goes on changing it. `results` has its full size
    // beforehand, so the threads write to separate elements and need no lock.
    threads.emplace_back([&, i] { results[i] = testing_run::trelvan(dir.path(), {"-f", "2"}); });
  }
  for (auto& t : threads) t.join();
  int converts = 0;
  for (const auto& r : results) {
    if (r.status == 0) {
      ++converts;
      continue;
    }
    // A run that does not convert has two honest reasons: it met another run's lock (status 1), or
    // it came after the conversion (status 3).
    const bool locked =
        r.status == 1 && r.err.find(
                             "a conversion is running or was stopped; if none is running: "
                             "123SET.NEW") != std::string::npos;
    const bool nothing =
        r.status == 3 && r.err.find("converted to format 2 already") != std::string::npos;
    EXPECT_TRUE(locked || nothing) << r.status << " " << r.err;
  }
  EXPECT_EQ(converts, 1);
  EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), 2));
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"123.SET"});
}

TEST(Faults, ALateLockSeesTheFileAsTheEarlierRunLeftIt) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  // The slow run finds and opens 123.SET, then waits before taking the lock
  // until a quick run has converted the file and gone.
  TempDir dir;
  writeFile(dir / "123.SET", sampleFile());
  Launch slow;
  slow.dir = dir.path();
  slow.args = {"-f", "2"};
  // The delay is in microseconds: the slow run waits 1.5 s before it creates 123SET.NEW. The quick
  // one starts after 0.5 s, which leaves it about a second to finish.
  slow.wrapper = strace({"-e", "trace=openat", "-e", "inject=openat:delay_enter=1500000", "-P",
                         "123SET.NEW", "-P", dir / "123SET.NEW"});
  testing_run::Result late;
  std::thread t([&] { late = testing_run::run(slow); });
  // The quick run starts once the slow one has opened the file.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto quick = testing_run::trelvan(dir.path(), {"-f", "2"});
  t.join();
  EXPECT_EQ(quick.status, 0) << quick.err;
  // Status 3 means already converted, so the slow run must have looked at the file again under the
  // lock; what it opened at first was still unconverted.
  EXPECT_EQ(late.status, 3) << late.err;
  EXPECT_TRUE(readFile(dir / "123.SET") == convertedFile(sampleFile(), 2));
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"123.SET"});
}

}  // namespace
