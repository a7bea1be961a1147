// Windows names a file the same whatever the letter case: GetEntryInfo, CanonicalWindowsPath, ListDirectory
// and CopyFile agree. The cases every back-end shares are in VELOSEntryInfoTest.cpp.
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "VELOSWin32TestSupport.h"

namespace {

namespace fs = std::filesystem;
using std::string_literals::operator""s;
using velostest::Wide;

class VELOSEntryInfoWin32Test : public VELTempDirTest {};

// Windows names a file the same whatever the letter case; the paths themselves keep the case they were
// written in, and nothing compares them ignoring it.
TEST_F(VELOSEntryInfoWin32Test, NamesDifferingInLetterCaseAreTheSameFile) {
  WriteFile("A.txt", "upper");
  WriteFile("b.txt", "other");
  fs::create_hard_link(Wide(Native("A.txt")), Wide(Native("hard.txt")));
  velos::EntryInfo upper, lower, hard, other;
  ASSERT_TRUE(velos::GetEntryInfo(Windows("A.txt"), upper).ok());
  ASSERT_TRUE(velos::GetEntryInfo(Windows("a.TXT"), lower).ok());
  ASSERT_TRUE(velos::GetEntryInfo(Windows("hard.txt"), hard).ok());
  ASSERT_TRUE(velos::GetEntryInfo(Windows("b.txt"), other).ok());
  EXPECT_EQ(lower.kind, velos::EntryKind::Regular);
  EXPECT_EQ(std::pair(upper.device, upper.inode), std::pair(lower.device, lower.inode));
  EXPECT_EQ(std::pair(upper.device, upper.inode), std::pair(hard.device, hard.inode));
  EXPECT_NE(std::pair(upper.device, upper.inode), std::pair(other.device, other.inode));

  std::string canonical;
  ASSERT_TRUE(velos::CanonicalWindowsPath(Windows() + "\\a.TXT", canonical).ok());
  EXPECT_EQ(canonical.substr(canonical.size() - 5), "a.TXT");
  EXPECT_NE(Windows("a.TXT"), Windows("A.txt"));
  std::vector<velos::DirectoryEntry> entries;
  ASSERT_TRUE(velos::ListDirectory(Windows(), entries).ok());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "A.txt");  // as it was created

  // A copy from one spelling onto the other is a copy onto itself: nothing changes.
  const std::uint64_t before = velostest::Facts(Native("A.txt")).writeTime;
  ASSERT_TRUE(velos::CopyFile(Windows(), "A.txt", Windows(), "a.TXT").ok());
  EXPECT_EQ(velostest::Facts(Native("A.txt")).writeTime, before);
  EXPECT_EQ(ReadFile("A.txt"), "upper");
  EXPECT_EQ(velos::CopyFile(Windows(), "b.txt", Windows(), "B.TXT", {.noReplace = true}).code, EEXIST);
}

}  // namespace
