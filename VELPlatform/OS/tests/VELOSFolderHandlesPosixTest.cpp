// What FolderHandles changes in the calls of the POSIX back-end, counted through the test seam: each path
// looked at once when the phase only looks, and whole paths where no folder handle can be had.
#include <cerrno>
#include <string>

#include "VELOSCopyTestSupport.h"

namespace {

using velos::AccessChecks;
using velos::FolderHandles;
using velos::testing::CallCount;
using velos::testing::FailNth;
using velos::testing::Op;

TEST_F(VELOSFaultTest, EachPathIsLookedAtOnceWhenThePhaseOnlyLooks) {
  MakeFile("src/f", "content", 0644, 1000000000);
  MakeFile("src/g", "other", 0644, 1000000000);
  const struct {
    const char* what;
    FolderHandles::Lookups lookups;
    const char* second;  // the path of the second lookup
    AccessChecks first, then;
    int stats;  // stat calls of the three lookups: first, second, then the first path with the first checks
  } cases[] = {
      {"the same path", FolderHandles::Lookups::OncePerPath, "src/f", AccessChecks::None, AccessChecks::None,
       1},
      {"fewer checks", FolderHandles::Lookups::OncePerPath, "src/f", AccessChecks::ReadWrite,
       AccessChecks::None, 1},
      {"more checks", FolderHandles::Lookups::OncePerPath, "src/f", AccessChecks::None, AccessChecks::Read,
       2},
      {"another path", FolderHandles::Lookups::OncePerPath, "src/g", AccessChecks::None, AccessChecks::None,
       2},
      {"fresh lookups", FolderHandles::Lookups::Fresh, "src/f", AccessChecks::None, AccessChecks::None, 3},
  };
  for (const auto& c : cases) {
    FolderHandles handles(c.lookups);
    velos::EntryInfo first, second, again;
    const int before = CallCount(Op::Stat);
    ASSERT_TRUE(velos::GetEntryInfo(Windows("src/f"), first, c.first).ok()) << c.what;
    ASSERT_TRUE(velos::GetEntryInfo(Windows(c.second), second, c.then).ok()) << c.what;
    ASSERT_TRUE(velos::GetEntryInfo(Windows("src/f"), again, c.first).ok()) << c.what;
    EXPECT_EQ(CallCount(Op::Stat) - before, c.stats) << c.what;
    EXPECT_EQ(second.kind, velos::EntryKind::Regular) << c.what;
    EXPECT_EQ(second.size, std::string(c.second) == "src/f" ? 7u : 5u) << c.what;
    // The caller fields of checks not asked for stay false, answered or not.
    EXPECT_EQ(second.callerReadable, c.then == AccessChecks::Read) << c.what;
    EXPECT_FALSE(second.callerWritable) << c.what;
    EXPECT_EQ(again.callerWritable, c.first == AccessChecks::ReadWrite) << c.what;
  }
}

// Admission looks at a file and checks that it may be read; selection looks again, opening looks and checks
// again: with one look per path, one stat and one read check answer all of them, a missing file included.
TEST_F(VELOSFaultTest, AReadCheckJoinsTheAnswerOfItsPath) {
  MakeFile("src/f", "content", 0644, 1000000000);
  const struct {
    const char* what;
    FolderHandles::Lookups lookups;
    const char* path;
    bool readable;
    int stats, readChecks;
  } cases[] = {
      {"a file, one look", FolderHandles::Lookups::OncePerPath, "src/f", true, 1, 1},
      {"nothing there, one look", FolderHandles::Lookups::OncePerPath, "src/none", false, 1, 0},
      {"a file, fresh looks", FolderHandles::Lookups::Fresh, "src/f", true, 3, 3},
  };
  for (const auto& c : cases) {
    FolderHandles handles(c.lookups);
    const int stats = CallCount(Op::Stat), readChecks = CallCount(Op::AccessRead);
    velos::EntryInfo admitted, selected, opened;
    ASSERT_TRUE(velos::GetEntryInfo(Windows(c.path), admitted, AccessChecks::None).ok()) << c.what;
    EXPECT_EQ(velos::MayRead(Windows(c.path)), c.readable) << c.what;
    ASSERT_TRUE(velos::GetEntryInfo(Windows(c.path), selected, AccessChecks::None).ok()) << c.what;
    ASSERT_TRUE(velos::GetEntryInfo(Windows(c.path), opened, AccessChecks::Read).ok()) << c.what;
    EXPECT_EQ(opened.callerReadable, c.readable) << c.what;
    EXPECT_EQ(opened.kind, c.readable ? velos::EntryKind::Regular : velos::EntryKind::None) << c.what;
    EXPECT_FALSE(selected.callerReadable) << c.what;
    EXPECT_EQ(velos::MayRead(Windows(c.path)), c.readable) << c.what;
    EXPECT_EQ(CallCount(Op::Stat) - stats, c.stats) << c.what;
    EXPECT_EQ(CallCount(Op::AccessRead) - readChecks, c.readChecks) << c.what;
  }
}

TEST_F(VELOSFaultTest, WithoutAFolderHandleTheCallsUseWholePaths) {
  MakeFile("src/f", "content", 0644, 1000000000);
  MakeFile("dst/old", "old", 0644, 1000000000);
  for (const bool backUp : {false, true}) {
    FolderHandles handles;
    FailNth(Op::Folder, 1, EMFILE, /*sticky=*/true);
    velos::EntryInfo info;
    ASSERT_TRUE(velos::GetEntryInfo(Windows("src/f"), info).ok());
    EXPECT_EQ(info.kind, velos::EntryKind::Regular);
    EXPECT_TRUE(velos::MayRead(Windows("src/f")));
    std::string keptAs;
    const velos::Status status =
        backUp ? velos::CopyFileBackingUp(Windows("src"), "f", Windows("dst"), "old", "old.bak", keptAs)
               : Copy("f", "new", {.noReplace = true});
    ASSERT_TRUE(status.ok()) << status.message;
    EXPECT_GT(CallCount(Op::Folder), 0);
    EXPECT_EQ(ReadFile(backUp ? "dst/old" : "dst/new"), "content");
    if (backUp) {
      EXPECT_EQ(ReadFile("dst/old.bak"), "old");
    }
    EXPECT_EQ(Temporaries(), 0);
    velos::testing::ClearFaults();
  }
}

}  // namespace
