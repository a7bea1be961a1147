// What FolderHandles changes in the calls of the POSIX back-end, counted through the test seam: a repeated
// lookup answered once when the phase only looks, and whole paths where no folder handle can be had.
#include <cerrno>
#include <string>

#include "VELOSCopyTestSupport.h"

namespace {

using velos::AccessChecks;
using velos::FolderHandles;
using velos::testing::CallCount;
using velos::testing::FailNth;
using velos::testing::Op;

TEST_F(VELOSFaultTest, ALookupThatRepeatsTheLastOneIsAnsweredOnceWhenThePhaseOnlyLooks) {
  MakeFile("src/f", "content", 0644, 1000000000);
  MakeFile("src/g", "other", 0644, 1000000000);
  const struct {
    const char* what;
    FolderHandles::Lookups lookups;
    const char* second;  // the path of the second lookup
    AccessChecks first, then;
    int stats;  // stat calls of the three lookups: first, second, then the first path with the first checks
  } cases[] = {
      {"the same path", FolderHandles::Lookups::ReuseLast, "src/f", AccessChecks::None, AccessChecks::None,
       2},
      {"fewer checks", FolderHandles::Lookups::ReuseLast, "src/f", AccessChecks::ReadWrite,
       AccessChecks::None, 2},
      {"more checks", FolderHandles::Lookups::ReuseLast, "src/f", AccessChecks::None, AccessChecks::Read, 2},
      {"another path", FolderHandles::Lookups::ReuseLast, "src/g", AccessChecks::None, AccessChecks::None, 3},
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
