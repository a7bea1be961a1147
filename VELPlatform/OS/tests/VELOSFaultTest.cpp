// Failures the real system will not give on demand, injected through the test seam: each must leave the
// target as it was and no temporary file behind; the fallbacks must still give a complete copy.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "VELOSCopyTestSupport.h"

namespace {

using velos::testing::ClearFaults;
using velos::testing::FailNth;
using velos::testing::Op;

class VELOSFaultTest : public VELOSCopyTest {
 protected:
  void SetUp() override {
    VELOSCopyTest::SetUp();
    ClearFaults();
  }
  void TearDown() override {
    ClearFaults();
    VELOSCopyTest::TearDown();
  }
};

enum class Temporary { Either, Named, Unnamed };

// As on a file system without unnamed temporary files: the copy is written to a named one.
void ForceNamedTemporary() {
  FailNth(Op::TempFile, 1, EOPNOTSUPP, /*sticky=*/true);
}

// Skip both in-kernel means (reflink and copy_file_range) so that the read/write loop runs.
void ForceBufferLoop() {
  FailNth(Op::CopyRange, 1, EXDEV, /*sticky=*/true);
}

TEST_F(VELOSFaultTest, FailedStepLeavesTheTargetAsItWas) {
  const std::string content = Pattern(3 * 1024 * 1024, 'n');  // three buffers for the loop
  MakeFile("src/f", content, 0644, 1000000000);
  const struct {
    const char* what;
    std::function<void()> arm;
    velos::CopyOptions options;
    int code;
    bool namesSource = false;            // the message names the source rather than the target
    Temporary only = Temporary::Either;  // a step that only one kind of temporary file takes
  } cases[] = {
      {"open of the temporary file", [] { FailNth(Op::Open, 2, ENOSPC); }, {}, ENOSPC},  // after the source
      {"in-kernel copy", [] { FailNth(Op::CopyRange, 1, EIO, true); }, {}, EIO},
      {"read half way",
       [] {
         ForceBufferLoop();
         FailNth(Op::Read, 2, EIO);
       },
       {},
       EIO,
       true},
      {"write half way",
       [] {
         ForceBufferLoop();
         FailNth(Op::Write, 2, ENOSPC);
       },
       {},
       ENOSPC},
      {"sync", [] { FailNth(Op::Sync, 1, EIO); }, {.durable = true}, EIO},
      {"rename", [] { FailNth(Op::Rename, 1, EIO); }, {}, EIO},
      {"exclusive rename",
       [] { FailNth(Op::Rename, 1, EIO); },
       {.noReplace = true},
       EIO,
       false,
       Temporary::Named},
      {"link after exclusive rename unsupported",
       [] {
         FailNth(Op::Rename, 1, EINVAL);
         FailNth(Op::Link, 1, EIO);
       },
       {.noReplace = true},
       EIO,
       false,
       Temporary::Named},
      {"link of the unnamed file",
       [] { FailNth(Op::Link, 1, EIO); },
       {.noReplace = true},
       EIO,
       false,
       Temporary::Unnamed},
  };
  // Each case with an unnamed temporary file (where the system has them) and with a named one.
  for (const bool named : {false, true}) {
    for (const auto& c : cases) {
      if (c.only != Temporary::Either && (c.only == Temporary::Named) != named) continue;
      // The noReplace cases need a free name; the others replace an existing target.
      const std::string target = c.options.noReplace ? "fresh" : "old";
      const std::string what = std::string(c.what) + (named ? " (named temporary file)" : "");
      MakeFile("dst/old", "old content", 0600, 1200000000);
      ClearFaults();
      if (named) ForceNamedTemporary();
      c.arm();
      const velos::Status status = Copy("f", target, c.options);
      ClearFaults();
      EXPECT_EQ(status.code, c.code) << what << ": " << status.message;
      const std::string shown = c.namesSource ? "src\\f" : target;
      EXPECT_NE(status.message.find(shown), std::string::npos) << what << ": " << status.message;
      EXPECT_TRUE(ReadFile("dst/old") == "old content") << what;
      EXPECT_EQ(Stat("dst/old").st_mtim.tv_sec, 1200000000) << what;
      EXPECT_EQ(Stat("dst/old").st_mode & 0777, 0600u) << what;
      EXPECT_FALSE(Exists("dst/fresh")) << what;
      EXPECT_EQ(Temporaries(), 0) << what;
      EXPECT_TRUE(ReadFile("src/f") == content) << what;
    }
  }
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
