// The test seam itself, on every back-end: injected answers of the entry checks and of MakeDirectory, and
// how faults count and last.
#include <cerrno>
#include <string>
#include <vector>

#include "VELOS.h"
#include "VELTempDirTest.h"

namespace {

using velos::testing::ClearFaults;
using velos::testing::FailNth;
using velos::testing::Op;

// Arms a numbered failure of one system operation, then checks how the velos call that meets it
// reports the error and what it leaves in its output. Faults and call counts outlive a single
// call, so the fixture clears them on both sides of each test. Clearing after the base set-up
// keeps the counts exact, and clearing in TearDown also covers a test that an ASSERT ended early
// with a fault still armed.
class VELOSSeamTest : public VELTempDirTest {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    ClearFaults();
  }
  void TearDown() override {
    ClearFaults();
    VELTempDirTest::TearDown();
  }
};

TEST_F(VELOSSeamTest, EntryInfoAndMakeDirectoryReportInjectedAnswers) {
  WriteFile("file", "x");
  velos::EntryInfo info;

  FailNth(Op::AccessRead, 1, EACCES);
  // A denied access check is an answer, not an error: the call succeeds and only the matching
  // caller flag turns false.
  ASSERT_TRUE(velos::GetEntryInfo(Windows("file"), info).ok());
  EXPECT_FALSE(info.callerReadable);
  EXPECT_TRUE(info.callerWritable);

  ClearFaults();
  FailNth(Op::AccessWrite, 1, EACCES);
  ASSERT_TRUE(velos::GetEntryInfo(Windows("file"), info).ok());
  EXPECT_TRUE(info.callerReadable);
  EXPECT_FALSE(info.callerWritable);
  // The injected denial changes what the caller may do, not the owner's permission read from the
  // file itself.
  EXPECT_TRUE(info.ownerWritable);

  ClearFaults();
  FailNth(Op::Stat, 1, EIO);
  const velos::Status stat = velos::GetEntryInfo(Windows("file"), info);
  EXPECT_EQ(stat.code, EIO);
  // info still held the file's facts from the calls above, so None shows that a failed call resets
  // it.
  EXPECT_EQ(info.kind, velos::EntryKind::None);

  FailNth(Op::MakeDir, 1, EACCES);
  const velos::Status mkdir = velos::MakeDirectory(Windows("new"));
  EXPECT_EQ(mkdir.code, EACCES);
  EXPECT_NE(mkdir.message.find("new"), std::string::npos);
  EXPECT_FALSE(Exists("new"));
}

TEST_F(VELOSSeamTest, AFolderThatCannotBeListedOrReadSaysWhy) {
  WriteFile("dir/a", "x");
  WriteFile("dir/b", "y");
  std::vector<velos::DirectoryEntry> entries;
  const struct {
    Op op;
    int nth;
    const char* words;
  } cases[] = {
      {Op::ListDir, 1, "cannot list the folder"},
      {Op::ReadDir, 1, "cannot read the folder"},
      {Op::ReadDir, 2, "cannot read the folder"},  // after the first entry
  };
  for (const auto& c : cases) {
    ClearFaults();
    FailNth(c.op, c.nth, EIO);
    const velos::Status status = velos::ListDirectory(Windows("dir"), entries);
    EXPECT_EQ(status.code, EIO) << c.words << " " << c.nth;
    EXPECT_NE(status.message.find(c.words), std::string::npos) << status.message;
    EXPECT_NE(status.message.find("dir"), std::string::npos) << status.message;
  }
  ClearFaults();
  ASSERT_TRUE(velos::ListDirectory(Windows("dir"), entries).ok());
  // The vector is reused across the failed listings, so exactly 2 shows that no entry from them is
  // left over.
  EXPECT_EQ(entries.size(), 2u);
}

TEST_F(VELOSSeamTest, TheCurrentDirectoryAndTheProgramsPathThatCannotBeReadSayWhy) {
  std::string out = "untouched";
  FailNth(Op::CurrentDir, 1, EACCES);
  const velos::Status cwd = velos::CurrentDirectory(out);
  EXPECT_EQ(cwd.code, EACCES) << cwd.message;
  EXPECT_NE(cwd.message.find("current directory"), std::string::npos) << cwd.message;
  FailNth(Op::ProgramPath, 1, ENOENT);
  const velos::Status exe = velos::ExecutablePath(out);
  EXPECT_EQ(exe.code, ENOENT) << exe.message;
  EXPECT_FALSE(exe.message.empty());
  // Both failed calls must leave the caller's string as it was.
  EXPECT_EQ(out, "untouched");
  ClearFaults();
  EXPECT_TRUE(velos::CurrentDirectory(out).ok());
  EXPECT_TRUE(velos::ExecutablePath(out).ok());
}

TEST_F(VELOSSeamTest, FaultsCountFromArmingAndStickyOnesLast) {
  WriteFile("file", "x");
  velos::EntryInfo info;
  EXPECT_TRUE(velos::GetEntryInfo(Windows("file"), info).ok());
  EXPECT_EQ(velos::testing::CallCount(Op::Stat), 1);

  // Arming restarts the countdown but not CallCount. The fault is spent once it fires, so the
  // third call below succeeds.
  FailNth(Op::Stat, 2, EIO);  // the second call from now on: the third in all
  EXPECT_TRUE(velos::GetEntryInfo(Windows("file"), info).ok());
  EXPECT_EQ(velos::GetEntryInfo(Windows("file"), info).code, EIO);
  EXPECT_TRUE(velos::GetEntryInfo(Windows("file"), info).ok());

  FailNth(Op::Stat, 1, EPERM, /*sticky=*/true);
  EXPECT_EQ(velos::GetEntryInfo(Windows("file"), info).code, EPERM);
  EXPECT_EQ(velos::GetEntryInfo(Windows("file"), info).code, EPERM);
  // An nth of 0 disarms this operation and keeps its count, whereas ClearFaults also zeroes it.
  FailNth(Op::Stat, 0, 0);  // cleared
  EXPECT_TRUE(velos::GetEntryInfo(Windows("file"), info).ok());
  // Failed calls count too: 1 before arming, 3 around the single fault, 2 under the sticky one and
  // 1 after it give 7.
  EXPECT_EQ(velos::testing::CallCount(Op::Stat), 7);

  ClearFaults();
  EXPECT_EQ(velos::testing::CallCount(Op::Stat), 0);
}

}  // namespace
