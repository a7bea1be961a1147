// Lookups and copies while FolderHandles keeps the folders they work in, as every back-end gives them: the
// same outcomes as by whole paths, and a folder replaced at its path is the one worked in once it is looked
// at.
#include <filesystem>
#include <string>

#include "VELOSCopyTestSupport.h"

namespace {

namespace fs = std::filesystem;
using velostest::Access;
using velostest::kPastTime;

TEST_F(VELOSCopyTest, CopiesInKeptFoldersAsByWholePaths) {
  MakeFile("src/new", "new", Access::Writable, kPastTime);
  MakeFile("src/release", "second release", Access::Writable, kPastTime);
  MakeFile("dst/release", "first release", Access::Writable, kPastTime);
  MakeFile("dst/taken", "kept", Access::Writable, kPastTime);

  velos::FolderHandles handles;
  ASSERT_TRUE(Copy("new", "new", {.noReplace = true}).ok());
  EXPECT_EQ(Copy("new", "taken", {.noReplace = true}).code, EEXIST);
  std::string keptAs;
  const velos::Status backedUp =
      velos::CopyFileBackingUp(Windows("src"), "release", Windows("dst"), "release", "release.old", keptAs);
  ASSERT_TRUE(backedUp.ok()) << backedUp.message;

  EXPECT_EQ(ReadFile("dst/new"), "new");
  EXPECT_EQ(WriteTime("dst/new"), kPastTime);
  EXPECT_EQ(ReadFile("dst/taken"), "kept");
  EXPECT_EQ(keptAs, "release.old");
  EXPECT_EQ(ReadFile("dst/release"), "second release");
  EXPECT_EQ(ReadFile("dst/release.old"), "first release");
  EXPECT_EQ(Temporaries(), 0);
  velos::EntryInfo info;
  ASSERT_TRUE(velos::GetEntryInfo(Windows("dst/new"), info).ok());
  EXPECT_EQ(info.kind, velos::EntryKind::Regular);
  EXPECT_TRUE(info.callerReadable && info.callerWritable);
  EXPECT_TRUE(velos::MayRead(Windows("dst/release.old")));
}

// A run checks its receiving folder before each document. When that folder was replaced at its path since the
// last document, the next document goes to the folder now there, as a call by the whole path would.
TEST_F(VELOSCopyTest, AFolderReplacedAtItsPathIsTheOneWorkedInOnceItIsLookedAt) {
  MakeFile("src/a", "a", Access::Writable, kPastTime);
  MakeFile("src/b", "b", Access::Writable, kPastTime);
  const struct {
    const char* how;
    bool keepOld;  // the old folder is renamed away (else removed)
  } cases[] = {{"renamed away", true}, {"removed", false}};
  for (const auto& c : cases) {
    fs::remove_all(Path("old"));
    EmptyTarget();
    velos::FolderHandles handles;
    ASSERT_TRUE(Copy("a", "a").ok()) << c.how;
    if (c.keepOld) {
      fs::rename(Path("dst"), Path("old"));
    } else {
      fs::remove_all(Path("dst"));
    }
    fs::create_directory(Path("dst"));

    velos::EntryInfo folder;
    ASSERT_TRUE(velos::GetEntryInfo(Windows("dst"), folder).ok()) << c.how;
    ASSERT_EQ(folder.kind, velos::EntryKind::Directory) << c.how;
    const velos::Status status = Copy("b", "b", {.noReplace = true});
    ASSERT_TRUE(status.ok()) << c.how << ": " << status.message;
    EXPECT_EQ(ReadFile("dst/b"), "b") << c.how;
    EXPECT_FALSE(Exists("old/b")) << c.how;
    velos::EntryInfo copied;
    ASSERT_TRUE(velos::GetEntryInfo(Windows("dst/b"), copied).ok()) << c.how;
    EXPECT_EQ(copied.kind, velos::EntryKind::Regular) << c.how;
  }
}

// A folder replaced at its path while its handle is kept, with no look at the folder itself since the last
// copy into it: a look at an entry in it answers what the whole path finds (a sub-folder that only the old
// one holds is not there), and a copy into it goes to the folder now at the path. Nothing goes to the one
// renamed away.
TEST_F(VELOSCopyTest, AFolderReplacedAtItsPathIsNeverWorkedInThroughItsOldHandle) {
  MakeFile("src/a", "a", Access::Writable, kPastTime);
  MakeFile("src/b", "b", Access::Writable, kPastTime);
  const struct {
    const char* how;
    bool backUp;  // the second copy replaces a file there, keeping it
  } cases[] = {{"a new name", false}, {"a replaced file, backed up", true}};
  for (const auto& c : cases) {
    fs::remove_all(Path("old"));
    EmptyTarget();
    fs::create_directory(Path("dst/sub"));
    velos::FolderHandles handles;
    ASSERT_TRUE(Copy("a", "a").ok()) << c.how;  // the handle of dst is kept from now on
    // A look at the folder confirms its handle for the next copy only.
    velos::EntryInfo folder;
    ASSERT_TRUE(velos::GetEntryInfo(Windows("dst"), folder).ok()) << c.how;
    ASSERT_TRUE(Copy("a", "a2").ok()) << c.how;
    fs::rename(Path("dst"), Path("old"));
    fs::create_directory(Path("dst"));
    if (c.backUp) MakeFile("dst/b", "earlier b", Access::Writable, kPastTime);

    velos::EntryInfo sub;
    ASSERT_TRUE(velos::GetEntryInfo(Windows("dst/sub"), sub).ok()) << c.how;
    EXPECT_EQ(sub.kind, velos::EntryKind::None) << c.how;
    ASSERT_TRUE(velos::GetEntryInfoNoFollow(Windows("dst/sub"), sub).ok()) << c.how;
    EXPECT_EQ(sub.kind, velos::EntryKind::None) << c.how;
    EXPECT_FALSE(velos::MayRead(Windows("dst/sub"))) << c.how;

    std::string keptAs;
    const velos::Status status =
        c.backUp ? velos::CopyFileBackingUp(Windows("src"), "b", Windows("dst"), "b", "b.bak", keptAs)
                 : Copy("b", "b", {.noReplace = true});
    ASSERT_TRUE(status.ok()) << c.how << ": " << status.message;
    EXPECT_EQ(ReadFile("dst/b"), "b") << c.how;
    if (c.backUp) {
      EXPECT_EQ(keptAs, "b.bak") << c.how;
      EXPECT_EQ(ReadFile("dst/b.bak"), "earlier b") << c.how;
    }
    EXPECT_FALSE(Exists("old/b")) << c.how;
    EXPECT_FALSE(Exists("old/b.bak")) << c.how;
    EXPECT_EQ(ReadFile("old/a"), "a") << c.how;
    EXPECT_EQ(ReadFile("old/a2"), "a") << c.how;
  }
}

}  // namespace
