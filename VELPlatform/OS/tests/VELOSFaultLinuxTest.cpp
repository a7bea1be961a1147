// Failures of the Linux back-end's own steps, injected through the test seam: its unnamed temporary files,
// in-kernel copies, sparse copies, exchange of names, locks of temporary files and folder syncs. Each must
// leave the target as it was and no temporary file behind; the fallbacks must still give a complete copy.
// The failures that every back-end meets alike are in VELOSFaultTest.cpp.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "VELOSCopyTestSupport.h"

namespace {

using velos::testing::AtNext;
using velos::testing::ClearFaults;
using velos::testing::FailNth;
using velos::testing::Moment;
using velos::testing::Op;

constexpr time_t kPast = 1000000000;  // 2001-09-09

// The names in the folder `nativeDir` of the entry with inode `inode`.
std::vector<std::string> NamesOf(const std::string& nativeDir, ino_t inode) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(nativeDir)) {
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) == 0 && st.st_ino == inode)
      names.push_back(entry.path().filename());
  }
  return names;
}

// A temporary file that cannot be removed after a failed copy keeps the reserved prefix and no lock, so that
// the removal of stale temporaries takes it; the target is as it was meanwhile.
TEST_F(VELOSFaultTest, ATemporaryThatCannotBeRemovedIsLeftForTheStaleRemoval) {
  MakeFile("src/f", Pattern(5000, 'r'), 0644, kPast);
  MakeFile("dst/old", "old content", 0600, 1200000000);
  ForceNamedTemporary();
  FailNth(Op::Rename, 1, EIO);
  FailNth(Op::Unlink, 1, EIO);
  const velos::Status status = Copy("f", "old");
  EXPECT_EQ(status.code, EIO) << status.message;
  EXPECT_EQ(velos::testing::CallCount(Op::Unlink), 1);
  ClearFaults();
  EXPECT_TRUE(ReadFile("dst/old") == "old content");
  EXPECT_EQ(Temporaries(), 1);
  EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("dst")), 1);
  EXPECT_EQ(Temporaries(), 0);

  // The removal's own failures leave the file for a later one.
  MakeFile("src/f", Pattern(5000, 'r'), 0644, kPast);
  ForceNamedTemporary();
  FailNth(Op::Rename, 1, EIO);
  FailNth(Op::Unlink, 1, EIO, /*sticky=*/true);
  EXPECT_EQ(Copy("f", "old").code, EIO);
  EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("dst")), 0);
  ClearFaults();
  for (const Op op : {Op::ListDir, Op::ReadDir, Op::Open, Op::Lock}) {
    FailNth(op, 1, EIO);
    EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("dst")), 0) << static_cast<int>(op);
    EXPECT_EQ(Temporaries(), 1) << static_cast<int>(op);
    ClearFaults();
  }
  EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("dst")), 1);
}

// A sparse source is copied segment by segment: a failed look for its holes (lseek) falls back to a whole
// copy of its content, and a failed sizing of the copy (ftruncate) fails it with nothing placed.
TEST_F(VELOSFaultTest, ASparseCopyWhoseHolesCannotBeFoundOrSizedIsWholeOrNothing) {
  constexpr off_t kSize = off_t{8} << 20;
  {
    const int fd = ::open(Native("src/sparse").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kSize), 0);
    ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
    ::close(fd);
  }
  if (Stat("src/sparse").st_blocks * 512 >= kSize / 2) GTEST_SKIP() << "this file system keeps no holes";
  const std::string content = ReadFile("src/sparse");

  FailNth(Op::Seek, 1, EIO);
  const velos::Status whole = Copy("sparse", "whole");
  EXPECT_TRUE(whole.ok()) << whole.message;
  EXPECT_TRUE(ReadFile("dst/whole") == content);

  ClearFaults();
  FailNth(Op::Truncate, 1, EIO);
  const velos::Status sized = Copy("sparse", "sized");
  EXPECT_EQ(sized.code, EIO) << sized.message;
  EXPECT_NE(sized.message.find("size of the source"), std::string::npos) << sized.message;
  EXPECT_FALSE(Exists("dst/sized"));
  EXPECT_EQ(Temporaries(), 0);
}

// A copy to a new name through an unnamed file is complete the moment it has a name; one that fails to get
// the name leaves nothing. Where the descriptor cannot name the file, /proc's name for it does; where the
// unnamed file cannot be linked at all (no /proc, no privilege) the copy is made again through a named file.
TEST_F(VELOSFaultTest, UnnamedCopyLinkedUnderANewName) {
  const std::string content = Pattern(70000, 'u');
  MakeFile("src/f", content, 0640, 1000000000);
  const struct {
    const char* what;
    int linkError;        // of the naming as a whole
    int descriptorError;  // of the naming by the descriptor only
    int code;             // of the copy
    int links;            // link calls made
  } cases[] = {
      {"linked", 0, 0, 0, 1},
      {"named through /proc where the descriptor cannot name it", 0, ENOENT, 0, 1},
      {"the naming by the descriptor fails", 0, EIO, EIO, 1},
      {"cannot link here: copied again through a named file", ENOENT, 0, 0, 1},
      {"link fails", EIO, 0, EIO, 1},
      {"no space for the name", ENOSPC, 0, ENOSPC, 1},
  };
  for (const auto& c : cases) {
    ::unlink(Native("dst/g").c_str());
    ClearFaults();
    if (c.linkError != 0) FailNth(Op::Link, 1, c.linkError);
    if (c.descriptorError != 0) FailNth(Op::LinkByDescriptor, 1, c.descriptorError);
    const velos::Status status = Copy("f", "g");
    EXPECT_EQ(status.code, c.code) << c.what << ": " << status.message;
    EXPECT_EQ(velos::testing::CallCount(Op::Link), c.links) << c.what;
    EXPECT_EQ(velos::testing::CallCount(Op::Rename), c.linkError == ENOENT ? 1 : 0) << c.what;
    if (c.code == 0) {
      EXPECT_TRUE(ReadFile("dst/g") == content) << c.what;
      EXPECT_EQ(Stat("dst/g").st_mode & 0777, 0640u) << c.what;
      EXPECT_EQ(Stat("dst/g").st_mtim.tv_sec, 1000000000) << c.what;
    } else {
      EXPECT_FALSE(Exists("dst/g")) << c.what;
    }
    EXPECT_EQ(Temporaries(), 0) << c.what;
  }
}

TEST_F(VELOSFaultTest, UnsupportedInKernelCopyFallsBackToTheBufferLoop) {
  const std::string content = Pattern(2 * 1024 * 1024 + 5, 'f');
  MakeFile("src/f", content, 0640, 1000000000);
  for (int error : {EXDEV, EOPNOTSUPP, ENOSYS, EINVAL}) {
    ::unlink(Native("dst/g").c_str());
    ClearFaults();
    FailNth(Op::CopyRange, 1, error, true);
    const velos::Status status = Copy("f", "g");
    EXPECT_TRUE(status.ok()) << error << ": " << status.message;
    EXPECT_EQ(velos::testing::CallCount(Op::CopyRange), 2) << "reflink, then one copy_file_range";
    EXPECT_GE(velos::testing::CallCount(Op::Write), 3) << error;
    EXPECT_EQ(ReadFile("dst/g"), content) << error;
    EXPECT_EQ(Stat("dst/g").st_mode & 0777, 0640u);
    EXPECT_EQ(Temporaries(), 0);
  }
}

TEST_F(VELOSFaultTest, NoReplaceFallsBackToALinkWhereExclusiveRenameIsMissing) {
  MakeFile("src/f", "backup", 0644, 1000000000);
  ForceNamedTemporary();
  FailNth(Op::Rename, 1, EINVAL);
  const velos::Status status = Copy("f", "fresh", {.noReplace = true});
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(velos::testing::CallCount(Op::Link), 1);
  EXPECT_EQ(ReadFile("dst/fresh"), "backup");
  EXPECT_EQ(Stat("dst/fresh").st_nlink, 1u) << "the temporary name must be gone";
  EXPECT_EQ(Temporaries(), 0);

  // The name taken between the early check and the link: the link refuses it.
  ClearFaults();
  ForceNamedTemporary();
  FailNth(Op::Rename, 1, EINVAL);
  FailNth(Op::Link, 1, EEXIST);
  const velos::Status raced = Copy("f", "late", {.noReplace = true});
  EXPECT_EQ(raced.code, EEXIST) << raced.message;
  EXPECT_FALSE(Exists("dst/late"));
  EXPECT_EQ(Temporaries(), 0);
}

// A source rewritten while it is read (same size, new content) is read again: the copy holds one whole
// version of it, never a mix. One that changes at every read is refused after a few, and nothing takes the
// name. For a new target, a replaced one and one backed up; rewritten with new times, and in place with its
// times put back (only its change time tells); copied in the kernel, and by the read/write loop, which
// must read the source again from its start.
TEST_F(VELOSFaultTest, ASourceThatChangesWhileItIsCopiedIsNeverPublishedTorn) {
  const std::string first = Pattern(3 * 1024 * 1024, 'a');
  const std::string second = Pattern(3 * 1024 * 1024, 'b');
  const struct {
    const char* what;
    const char* target;
    bool backUp;
  } cases[] = {
      {"a new target", "fresh", false}, {"a replaced target", "old", false}, {"backed up", "old", true}};
  const struct {
    const char* what;
    bool timesPutBack;
    bool bufferLoop;
  } rewrites[] = {{"rewritten", false, false},
                  {"rewritten in place, its times put back", true, false},
                  {"rewritten, copied by the read/write loop", false, true},
                  {"rewritten in place, its times put back, copied by the read/write loop", true, true}};
  for (const auto& c : cases) {
    for (const auto& r : rewrites) {
      for (const bool always : {false, true}) {
        const std::string what =
            std::string(c.what) + ", " + r.what + (always ? ", changing at every read" : "");
        ClearFaults();
        EmptyTarget();
        MakeFile("dst/old", "old content", 0600, kPast);
        MakeFile("src/f", first, 0644, kPast);
        if (r.bufferLoop) ForceBufferLoop();
        int reads = 0;
        std::function<void()> rewrite = [&] {
          ++reads;
          if (r.timesPutBack) {
            // The change time comes from the system's coarse clock: a rewrite within the same tick of the
            // source's making would leave no trace at all.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            MakeFile("src/f", reads % 2 == 1 ? second : first, 0644, kPast);
          } else {
            WriteFile("src/f", reads % 2 == 1 ? second : first);
          }
          if (always) AtNext(Moment::AfterSourceRead, rewrite);
        };
        AtNext(Moment::AfterSourceRead, rewrite);
        std::string keptAs;
        const velos::Status status = c.backUp ? velos::CopyFileBackingUp(Windows("src"), "f", Windows("dst"),
                                                                         c.target, "old.bak", keptAs)
                                              : Copy("f", c.target);
        AtNext(Moment::AfterSourceRead, {});
        if (!always) {
          ASSERT_TRUE(status.ok()) << what << ": " << status.message;
          EXPECT_EQ(reads, 1) << what;
          EXPECT_TRUE(ReadFile("dst/" + std::string(c.target)) == second) << what;
          EXPECT_EQ(Stat("dst/" + std::string(c.target)).st_mtim.tv_sec, Stat("src/f").st_mtim.tv_sec)
              << what;
        } else {
          EXPECT_EQ(status.code, EAGAIN) << what << ": " << status.message;
          EXPECT_NE(status.message.find("the source changed while it was copied"), std::string::npos) << what;
          EXPECT_NE(status.message.find("src\\f"), std::string::npos) << what << ": " << status.message;
          EXPECT_EQ(reads, 3) << what;
          EXPECT_FALSE(Exists("dst/fresh")) << what;
          EXPECT_FALSE(Exists("dst/old.bak")) << what;
          EXPECT_EQ(keptAs, "") << what;
        }
        if (!always && std::string(c.target) == "old") {
          EXPECT_TRUE(ReadFile("dst/old") == second) << what;
          if (c.backUp) {
            EXPECT_EQ(ReadFile("dst/old.bak"), "old content") << what;
          }
        } else {
          EXPECT_EQ(ReadFile("dst/old"), "old content") << what;
        }
        EXPECT_EQ(Temporaries(), 0) << what;
      }
    }
  }
}

// A run's temporary file is never removed while the run lives, even under a name that says its process is
// dead, and is removed once the run is killed: a child process copies and stops just before the placement;
// this process removes stale temporaries while it waits there, and again after it is killed. With a file
// named from its creation and with an unnamed one given a name to replace the target.
TEST_F(VELOSFaultTest, ALiveRunsTemporaryIsNeverRemovedAndADeadRunsIs) {
  MakeFile("src/f", Pattern(100000, 'p'), 0644, kPast);
  for (const bool namedFromTheStart : {true, false}) {
    EmptyTarget();
    MakeFile("dst/old", "old content", 0644, kPast);
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      const std::function<void()> wait = [&] {
        char signal = 'r';
        (void)!::write(ready[1], &signal, 1);
        (void)!::read(go[0], &signal, 1);  // until killed
      };
      if (namedFromTheStart) {
        ForceNamedTemporary();
        AtNext(Moment::BeforePlacement, wait);
      } else {
        // The first moment is the link of the unnamed file, which the taken name refuses; the second the
        // rename of the name it is then given.
        AtNext(Moment::BeforePlacement, [&] { AtNext(Moment::BeforePlacement, wait); });
      }
      (void)Copy("f", "old");  // killed before it ends
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    std::string temporary;
    for (const auto& entry : std::filesystem::directory_iterator(Native("dst"))) {
      if (entry.path().filename().string().rfind(velos::TempPrefix(), 0) == 0)
        temporary = entry.path().filename();
    }
    ASSERT_FALSE(temporary.empty()) << namedFromTheStart;
    // A second name for it, as a dead process would have made it.
    const std::string asDead = std::string(velos::TempPrefix()) + std::to_string(INT_MAX) + "-0a1b";
    ASSERT_EQ(::link(Native("dst/" + temporary).c_str(), Native("dst/" + asDead).c_str()), 0);

    EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("dst")), 0) << namedFromTheStart;
    EXPECT_TRUE(Exists("dst/" + temporary)) << namedFromTheStart;
    EXPECT_TRUE(Exists("dst/" + asDead)) << namedFromTheStart;

    ::kill(child, SIGKILL);
    int waited = 0;
    ASSERT_EQ(::waitpid(child, &waited, 0), child);
    ::close(ready[0]);
    ::close(go[1]);
    EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("dst")), 2) << namedFromTheStart;
    EXPECT_EQ(Temporaries(), 0) << namedFromTheStart;
    EXPECT_EQ(ReadFile("dst/old"), "old content") << namedFromTheStart;
  }
}

// Each step of a copy that backs up failing: the link that gives the replaced file its back-up name, the
// exchange of names, and, where the file system has no exchange, the rename over the target (and every
// rename after the first); where it has no hard links, the move aside and the placement after it. The target
// keeps its old file and no back-up name appears, or the copy took the name and the old file is kept under
// its back-up name. The old file is never lost, nor left under two names, and no temporary file is left.
TEST_F(VELOSFaultTest, BackingUpLosesNothingWhenAStepFails) {
  MakeFile("src/f", "new content", 0644, kPast);
  const struct {
    const char* what;
    std::function<void()> arm;
    bool replaced;
  } cases[] = {
      {"the back-up name cannot be given", [] { FailNth(Op::Link, 1, EIO); }, false},
      {"the exchange", [] { FailNth(Op::Rename, 1, EIO); }, false},
      {"no exchange here", [] { FailNth(Op::Rename, 1, EINVAL); }, true},
      {"no exchange here, and the rename over the target fails", [] { FailNth(Op::Rename, 1, EINVAL, true); },
       false},
      {"no hard links here", [] { FailNth(Op::Link, 1, EPERM); }, true},
      {"no hard links here, and the copy cannot take the name",
       [] {
         FailNth(Op::Link, 1, EPERM);
         FailNth(Op::Rename, 2, EIO);
       },
       false},
  };
  for (const auto& c : cases) {
    EmptyTarget();
    MakeFile("dst/f", "old content", 0640, kPast + 5);
    const ino_t old = Stat("dst/f").st_ino;
    ClearFaults();
    c.arm();
    std::string keptAs;
    const velos::Status status =
        velos::CopyFileBackingUp(Windows("src"), "f", Windows("dst"), "f", "f.bak", keptAs);
    ClearFaults();
    const std::vector<std::string> names = NamesOf(Native("dst"), old);
    ASSERT_EQ(names.size(), 1u) << c.what << ": the old file must keep exactly one name";
    EXPECT_EQ(ReadFile("dst/" + names[0]), "old content") << c.what;
    EXPECT_EQ(Temporaries(), 0) << c.what;
    if (c.replaced) {
      EXPECT_TRUE(status.ok()) << c.what << ": " << status.message;
      EXPECT_EQ(names[0], "f.bak") << c.what;
      EXPECT_EQ(keptAs, "f.bak") << c.what;
      EXPECT_EQ(ReadFile("dst/f"), "new content") << c.what;
    } else {
      EXPECT_FALSE(status.ok()) << c.what;
      EXPECT_EQ(names[0], "f") << c.what;
      EXPECT_EQ(keptAs, "") << c.what;
      EXPECT_FALSE(Exists("dst/f.bak")) << c.what;
    }
  }
}

// Another run places its file at the target just after the replaced file got its back-up name and before
// the exchange: the exchange replaces that newcomer, which takes a back-up name of its own; the replaced
// file keeps its own, and no temporary name is left.
TEST_F(VELOSFaultTest, ANewcomerBetweenTheBackUpLinkAndTheExchangeIsKeptUnderABackUpName) {
  MakeFile("src/f", "new content", 0644, kPast);
  MakeFile("dst/f", "old content", 0640, kPast + 5);
  const ino_t old = Stat("dst/f").st_ino;
  AtNext(Moment::AfterBackUpName, [this] {
    MakeFile("dst/other-run", "newcomer", 0644, kPast + 9);
    ASSERT_EQ(::rename(Native("dst/other-run").c_str(), Native("dst/f").c_str()), 0);
  });
  std::string keptAs;
  const velos::Status status =
      velos::CopyFileBackingUp(Windows("src"), "f", Windows("dst"), "f", "f.bak", keptAs);
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(ReadFile("dst/f"), "new content");
  EXPECT_EQ(keptAs, "f.bak");
  EXPECT_EQ(NamesOf(Native("dst"), old), std::vector<std::string>{"f.bak"});
  EXPECT_EQ(ReadFile("dst/f.bak"), "old content");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Native("dst")))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 3u) << "the target, the replaced file and the newcomer, nothing else";
  EXPECT_EQ(names[1], "f.bak");
  EXPECT_EQ(names[2].rfind("f.bak", 0), 0u) << names[2];
  EXPECT_EQ(ReadFile("dst/" + names[2]), "newcomer");
  EXPECT_EQ(Temporaries(), 0);
}

// The folders from `native` up to "/", counted.
int FoldersUpToTheRoot(std::string native) {
  int count = 1;
  while (native != "/") {
    native = native.substr(0, std::max<std::size_t>(native.find_last_of('/'), 1));
    ++count;
  }
  return count;
}

TEST_F(VELOSFaultTest, SyncDirectoriesSyncsEachFolderAndThoseAboveItOnce) {
  std::filesystem::create_directories(Native("dst/a/x"));
  std::filesystem::create_directories(Native("dst/a/y"));
  // x and y, then a, dst and everything above them once; a folder that is not there is skipped.
  const int expected = 2 + FoldersUpToTheRoot(Native("dst/a"));
  ClearFaults();
  velos::Status status = velos::SyncDirectories(
      {Windows("dst/a/x"), Windows("dst/a/y"), Windows("dst/a/x"), Windows("dst/gone")});
  EXPECT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(velos::testing::CallCount(Op::Sync), expected);

  ClearFaults();
  FailNth(Op::Sync, 2, EIO);
  status = velos::SyncDirectories({Windows("dst/a/x")});
  EXPECT_EQ(status.code, EIO);
  EXPECT_NE(status.message.find(Native("dst/a")), std::string::npos) << status.message;
  ClearFaults();
}

}  // namespace
