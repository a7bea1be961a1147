// CopyFile on a POSIX file system, where it differs from Windows: permission bits, symbolic links at and on
// the way to the target, sparse files, the locks of temporary files and back-ups by exchange of names. The
// cases every back-end shares are in VELOSCopyFileTest.cpp.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "VELOSCopyTestSupport.h"

namespace {

namespace fs = std::filesystem;
using std::string_literals::operator""s;

constexpr time_t kPast = 1000000000;  // 2001-09-09

// The copy keeps the permission bits of its source, a new target or a replaced one (whose own bits go).
TEST_F(VELOSCopyTest, CreatesOrReplacesTheTargetWithThePermissionBitsOfTheSource) {
  MakeFile("src/big", Pattern(3 * 1024 * 1024 + 17, 'a'), 0640, kPast);
  MakeFile("src/empty", "", 0600, kPast);
  MakeFile("src/readonly", "frozen", 0444, kPast);

  const struct {
    std::string src, dst;
    mode_t mode;
  } cases[] = {
      {"big", "big", 0640},
      {"empty", "empty", 0600},
      {"readonly", "readonly", 0444},
      {"readonly", "old", 0444},  // replaces an existing file
  };
  for (const auto& c : cases) {
    for (bool durable : {false, true}) {
      ::unlink(Native("dst/" + c.dst).c_str());
      if (c.dst == "old") MakeFile("dst/old", "the old content, longer than the new", 0666, kPast + 50);
      const velos::Status status = Copy(c.src, c.dst, {.durable = durable});
      ASSERT_TRUE(status.ok()) << c.src << ": " << status.message;
      EXPECT_EQ(Stat("dst/" + c.dst).st_mode & 07777, c.mode) << c.src;
    }
  }
}

TEST_F(VELOSCopyTest, ReplacesALinkAtTheTargetInsteadOfFollowingIt) {
  MakeFile("src/f", "new", 0644, kPast);
  WriteFile("victim", "must stay");
  fs::create_symlink("../victim", Native("dst/t"));
  fs::create_symlink("../nowhere", Native("dst/dangling"));

  for (const char* name : {"t", "dangling"}) {
    const velos::Status status = Copy("f", name);
    ASSERT_TRUE(status.ok()) << status.message;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Native("dst/"s + name)))) << name;
    EXPECT_EQ(ReadFile("dst/"s + name), "new");
  }
  EXPECT_EQ(ReadFile("victim"), "must stay");
  EXPECT_FALSE(Exists("nowhere"));
}

TEST_F(VELOSCopyTest, FollowsLinksOnTheWayToTheReceivingDirectory) {
  MakeFile("src/f", "through", 0644, kPast);
  fs::create_directory_symlink("dst", Native("via"));
  const velos::Status status = velos::CopyFile(Windows("src"), "f", Windows("via"), "g");
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(ReadFile("dst/g"), "through");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Native("via"))));
}

// A temporary file is a run's while that run holds its lock, whatever process id its name bears: the one
// held here is kept though its name says a dead process made it; those nobody holds go, though their names
// say a live process made them (as the name made by a run in another PID namespace would).
TEST_F(VELOSCopyTest, RemovesOnlyTheTemporariesThatNoRunHolds) {
  const std::string prefix = velos::TempPrefix();
  // No process has a pid beyond the kernel's limit (at most 2^22), so INT_MAX is never alive.
  const std::string dead = std::to_string(INT_MAX);
  const std::string alive = std::to_string(::getpid());
  WriteFile("dst/" + prefix + dead + "-0a1b", "left by a killed copy");
  MakeFile("dst/" + prefix + dead + "-ffff", "read-only, as the copy of a read-only file is", 0444, kPast);
  WriteFile("dst/" + prefix + alive + "-0a1b", "named by a live process, held by none");
  WriteFile("dst/" + prefix + dead + "-held", "a copy in progress");
  WriteFile("dst/" + prefix + "notapid", "not ours");
  WriteFile("dst/" + prefix + dead, "no separator after the pid");
  WriteFile("dst/plmbatch-tmp-" + dead + "-0a1b", "no leading dot");
  WriteFile("dst/data.model", "user data");
  fs::create_directory(Native("dst/" + prefix + dead + "-dir"));
  fs::create_symlink("../victim", Native("dst/" + prefix + dead + "-link"));
  // Held as a copying run holds its temporary file: a write lock of its open file.
  const int held = ::open(Native("dst/" + prefix + dead + "-held").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &lock), 0);

  velos::SetDryRun(true);
  EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("dst")), 3);
  velos::SetDryRun(false);
  EXPECT_TRUE(Exists("dst/" + prefix + dead + "-0a1b"));

  EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("dst")), 3);
  for (const std::string& gone :
       {prefix + dead + "-0a1b", prefix + dead + "-ffff", prefix + alive + "-0a1b"}) {
    EXPECT_FALSE(Exists("dst/" + gone)) << gone;
  }
  for (const std::string& kept :
       {prefix + dead + "-held", prefix + "notapid", prefix + dead, "plmbatch-tmp-" + dead + "-0a1b",
        "data.model"s, prefix + dead + "-dir", prefix + dead + "-link"}) {
    EXPECT_TRUE(Exists("dst/" + kept)) << kept;
  }
  EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("dst")), 0);
  ::close(held);  // the run ends: its file is stale now
  EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("dst")), 1);
  EXPECT_FALSE(Exists("dst/" + prefix + dead + "-held"));
  EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("missing")), 0);
  EXPECT_EQ(velos::RemoveStaleTemporaries("Q:\\unmapped"), 0);
}

// A sparse source keeps its holes in every kind of copy: a new target, a replaced one, one backed up. The
// copy allocates about what the source allocates, and holds the data where the source has it.
TEST_F(VELOSCopyTest, SparseSourceKeepsItsHoles) {
  constexpr off_t kSize = off_t{1} << 30;
  const struct {
    off_t at;
    const char* data;
  } pieces[] = {{0, "head"}, {kSize / 2 + 12345, "middle"}, {kSize - 4, "tail"}};
  {
    const int fd = ::open(Native("src/sparse").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kSize), 0);
    for (const auto& piece : pieces) {
      ASSERT_EQ(::pwrite(fd, piece.data, std::strlen(piece.data), piece.at),
                static_cast<ssize_t>(std::strlen(piece.data)));
    }
    ::close(fd);
  }
  const struct stat source = Stat("src/sparse");
  if (source.st_blocks * 512 >= kSize / 2) GTEST_SKIP() << "this file system keeps no holes";
  WriteFile("dst/replaced", "old");
  WriteFile("dst/backed", "old");
  std::string keptAs;
  ASSERT_TRUE(Copy("sparse", "new").ok());
  ASSERT_TRUE(Copy("sparse", "replaced").ok());
  ASSERT_TRUE(
      velos::CopyFileBackingUp(Windows("src"), "sparse", Windows("dst"), "backed", "backed.bak", keptAs)
          .ok());
  EXPECT_EQ(keptAs, "backed.bak");
  for (const std::string name : {"new", "replaced", "backed"}) {
    const struct stat copy = Stat("dst/" + name);
    EXPECT_EQ(copy.st_size, kSize) << name;
    // The data of each piece is one block or a few of the file system's; 1 MiB of slack is generous.
    EXPECT_LE(copy.st_blocks, source.st_blocks + 2048) << name;
    const int fd = ::open(Native("dst/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (const auto& piece : pieces) {
      // The piece and a zero byte on either side of it, where the file has one.
      const off_t length = static_cast<off_t>(std::strlen(piece.data));
      const off_t from = std::max<off_t>(piece.at - 1, 0), to = std::min<off_t>(piece.at + length + 1, kSize);
      std::string read(static_cast<size_t>(to - from), 'x');
      EXPECT_EQ(::pread(fd, read.data(), read.size(), from), static_cast<ssize_t>(read.size())) << name;
      const std::string expected = std::string(static_cast<size_t>(piece.at - from), '\0') + piece.data +
                                   std::string(static_cast<size_t>(to - piece.at - length), '\0');
      EXPECT_EQ(read, expected) << name << " at " << piece.at;
    }
    ::close(fd);
  }
}

}  // namespace
