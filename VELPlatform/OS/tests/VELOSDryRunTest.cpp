// A dry run meets what it planned: the folders and files it would have made are there for its later
// operations, which fail where the run would fail; the disk is never touched, and a new dry run starts empty.
#include <cerrno>
#include <filesystem>
#include <string>

#include "VELOS.h"
#include "VELTempDirTest.h"

namespace {

namespace fs = std::filesystem;

class VELOSDryRunTest : public VELTempDirTest {
 protected:
  void TearDown() override {
    velos::SetDryRun(false);
    VELTempDirTest::TearDown();
  }
  velos::EntryKind KindOf(const std::string& iRelative) {
    velos::EntryInfo info;
    EXPECT_TRUE(velos::GetEntryInfo(Windows(iRelative), info).ok()) << iRelative;
    return info.kind;
  }
};

TEST_F(VELOSDryRunTest, LaterOperationsMeetWhatEarlierOnesPlanned) {
  WriteFile("src/f", "12345");
  WriteFile("blocker", "a file");
  velos::SetDryRun(true);
  // Folders: one level at a time, as the run creates them.
  EXPECT_EQ(velos::MakeDirectory(Windows("a/b")).code, ENOENT);
  EXPECT_EQ(velos::MakeDirectory(Windows("blocker")).code, EEXIST);
  EXPECT_EQ(velos::MakeDirectory(Windows("blocker/x")).code, ENOTDIR);
  EXPECT_TRUE(velos::MakeDirectory(Windows("a")).ok());
  EXPECT_TRUE(velos::MakeDirectory(Windows("a/b")).ok());
  EXPECT_EQ(KindOf("a/b"), velos::EntryKind::Directory);
  // Files: a copy into a planned folder is planned in turn, and a copy that takes only a free name meets it.
  EXPECT_EQ(velos::CopyFile(Windows("src"), "f", Windows("nowhere"), "g").code, ENOENT);
  EXPECT_TRUE(velos::CopyFile(Windows("src"), "f", Windows("a/b"), "g").ok());
  velos::EntryInfo copied;
  ASSERT_TRUE(velos::GetEntryInfo(Windows("a/b/g"), copied).ok());
  EXPECT_EQ(copied.kind, velos::EntryKind::Regular);
  EXPECT_EQ(copied.size, 5u);
  EXPECT_TRUE(velos::MayRead(Windows("a/b/g")));
  velos::CopyOptions noReplace;
  noReplace.noReplace = true;
  EXPECT_EQ(velos::CopyFile(Windows("src"), "f", Windows("a/b"), "g", noReplace).code, EEXIST);
  EXPECT_EQ(velos::CopyFile(Windows("src"), "f", Windows("a"), "b").code, EISDIR);
  // A replaced file is planned under the first free back-up name.
  std::string keptAs;
  EXPECT_TRUE(velos::CopyFileBackingUp(Windows("src"), "f", Windows("a/b"), "g", "g.old", keptAs).ok());
  EXPECT_EQ(keptAs, "g.old");
  EXPECT_TRUE(velos::CopyFileBackingUp(Windows("src"), "f", Windows("a/b"), "g", "g.old", keptAs).ok());
  EXPECT_EQ(keptAs, "g.old.1");
  EXPECT_EQ(KindOf("a/b/g.old"), velos::EntryKind::Regular);
  EXPECT_TRUE(velos::CopyFileBackingUp(Windows("src"), "f", Windows("a/b"), "new", "new.old", keptAs).ok());
  EXPECT_EQ(keptAs, "");  // nothing was there to keep
  velos::SetDryRun(false);
  EXPECT_FALSE(Exists("a"));
  EXPECT_EQ(KindOf("a/b/g"), velos::EntryKind::None);
  velos::SetDryRun(true);  // a new dry run has planned nothing
  EXPECT_EQ(KindOf("a"), velos::EntryKind::None);
}

}  // namespace
