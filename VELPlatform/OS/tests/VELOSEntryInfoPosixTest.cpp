// ListDirectory on POSIX, where a symbolic link is told from what it leads to. The cases every back-end
// shares are in VELOSEntryInfoTest.cpp.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "VELOS.h"
#include "VELTempDirTest.h"

namespace {

namespace fs = std::filesystem;

// Builds a folder with a file, a subfolder and a link to each kind, lists it once and compares the
// entries by position with a table.
class VELOSEntryInfoPosixTest : public VELTempDirTest {};

TEST_F(VELOSEntryInfoPosixTest, ListDirectoryTellsLinksFromWhatTheyLeadTo) {
  WriteFile("dir/file", "f");
  ASSERT_EQ(::mkdir(Native("dir/sub").c_str(), 0755), 0);
  // A relative target is resolved from the link's own folder, so "." leads back to dir itself.
  fs::create_directory_symlink(".", Native("dir/loop"));
  fs::create_symlink("file", Native("dir/tofile"));
  std::vector<velos::DirectoryEntry> entries;
  ASSERT_TRUE(velos::ListDirectory(Windows("dir"), entries).ok());
  // Must stop the test on a mismatch, since the loop indexes the four rows of expected by entry
  // position.
  ASSERT_EQ(entries.size(), 4u);
  // Rows follow the names in byte order: file, loop, sub, tofile. The kind is that of a link's
  // target; only the flag tells loop from sub.
  const std::pair<velos::EntryKind, bool> expected[] = {{velos::EntryKind::Regular, false},
                                                        {velos::EntryKind::Directory, true},
                                                        {velos::EntryKind::Directory, false},
                                                        {velos::EntryKind::Regular, true}};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].kind, expected[i].first) << entries[i].name;
    EXPECT_EQ(entries[i].link, expected[i].second) << entries[i].name;
  }
}

}  // namespace
