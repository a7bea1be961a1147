// What GetEntryInfo reports on Windows for each kind of entry, the identity that letter case does not
// change, MakeDirectory's outcomes and ListDirectory.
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

TEST_F(VELOSEntryInfoWin32Test, ReportsKindAccessAndSize) {
  WriteFile("file", "12345");
  WriteFile("readonly", "ro");
  WriteFile("locked", "held");
  ASSERT_TRUE(velostest::SetReadOnly(Native("readonly"), true));
  fs::create_directory(Wide(Native("dir")));
  fs::create_directory(Wide(Native("rodir")));
  ASSERT_TRUE(velostest::SetReadOnly(Native("rodir"), true));
  const velostest::ExclusiveOpen held(Native("locked"));
  ASSERT_TRUE(held.valid());

  const struct {
    std::string name;
    velos::EntryKind kind;
    bool ownerWritable, callerWritable, callerReadable;
    std::uint64_t size;
  } cases[] = {
      {"file", velos::EntryKind::Regular, true, true, true, 5},
      {"readonly", velos::EntryKind::Regular, false, false, true, 2},
      {"locked", velos::EntryKind::Regular, true, false, false, 4},  // another handle shares nothing
      {"dir", velos::EntryKind::Directory, true, true, true, 0},
      {"rodir", velos::EntryKind::Directory, true, true, true, 0},  // the attribute does not guard a folder
      {"missing", velos::EntryKind::None, false, false, false, 0},
      {"file\\below", velos::EntryKind::None, false, false, false, 0},  // a file on the way
      {"missing\\below", velos::EntryKind::None, false, false, false, 0},
  };
  for (const auto& c : cases) {
    velos::EntryInfo info;
    info.kind = velos::EntryKind::Other;  // must be overwritten
    const velos::Status status = velos::GetEntryInfo(Windows() + "\\" + c.name, info);
    ASSERT_TRUE(status.ok()) << c.name << ": " << status.message;
    EXPECT_EQ(info.kind, c.kind) << c.name;
    EXPECT_EQ(info.ownerWritable, c.ownerWritable) << c.name;
    EXPECT_EQ(info.callerWritable, c.callerWritable) << c.name;
    EXPECT_EQ(info.callerReadable, c.callerReadable) << c.name;
    EXPECT_EQ(info.size, c.size) << c.name;
  }
  velos::EntryInfo info;
  ASSERT_TRUE(velos::GetEntryInfo(Windows("file"), info, velos::AccessChecks::None).ok());
  EXPECT_FALSE(info.callerReadable || info.callerWritable) << "checks not asked for stay false";
}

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

TEST_F(VELOSEntryInfoWin32Test, RefusesPathsItCannotTranslateOrReach) {
  const std::pair<std::string, int> cases[] = {
      {"", EINVAL},         {"C:\\a\0b"s, EINVAL}, {"\\\\server\\share\\f", EINVAL},
      {"C:\\\xff", EINVAL}, {"NUL", EINVAL},
  };
  for (const auto& [path, code] : cases) {
    velos::EntryInfo info;
    const velos::Status status = velos::GetEntryInfo(path, info);
    EXPECT_EQ(status.code, code) << path << ": " << status.message;
    EXPECT_FALSE(status.message.empty());
    EXPECT_EQ(info.kind, velos::EntryKind::None);
  }
  // Names and paths too long for the system are its to refuse or to find absent; nothing may crash.
  std::string deep = Windows();
  for (int i = 0; i < 9000; ++i) deep += "\\abc";
  for (const std::string& path : {Windows() + "\\" + std::string(300, 'x'), deep}) {
    velos::EntryInfo info;
    const velos::Status status = velos::GetEntryInfo(path, info);
    EXPECT_TRUE(status.ok() || !status.message.empty()) << path;
    EXPECT_EQ(info.kind, velos::EntryKind::None);
  }
}

TEST_F(VELOSEntryInfoWin32Test, MakeDirectory) {
  fs::create_directory(Wide(Native("existing")));
  WriteFile("file", "x");
  const std::pair<std::string, int> cases[] = {
      {"new", 0},
      {"existing", 0},
      {"EXISTING", 0},  // the same folder
      {"existing\\..\\new2", 0},
      {"file", EEXIST},            // a file holds the name
      {"missing\\child", ENOENT},  // one level only
      {"file\\child", ENOTDIR},
  };
  for (const auto& [relative, code] : cases) {
    const velos::Status status = velos::MakeDirectory(Windows() + "\\" + relative);
    EXPECT_EQ(status.code, code) << relative << ": " << status.message;
    if (code != 0) {
      EXPECT_NE(status.message.find(relative), std::string::npos) << status.message;
    }
  }
  EXPECT_TRUE(fs::is_directory(Wide(Native("new"))));
  EXPECT_TRUE(fs::is_directory(Wide(Native("new2"))));
  EXPECT_TRUE(fs::is_regular_file(Wide(Native("file"))));

  velos::SetDryRun(true);
  const velos::Status dry = velos::MakeDirectory(Windows("dry"));
  velos::SetDryRun(false);
  EXPECT_TRUE(dry.ok()) << dry.message;
  EXPECT_FALSE(Exists("dry"));
}

TEST_F(VELOSEntryInfoWin32Test, ListDirectorySortsNamesByBytes) {
  WriteFile("dir/b.txt", "b");
  WriteFile("dir/a.txt", "a");
  WriteFile("dir/B.txt", "upper");  // the same file as b.txt
  WriteFile("dir/é.txt", "accent");
  fs::create_directory(Wide(Native("dir/sub")));
  std::vector<velos::DirectoryEntry> entries;
  ASSERT_TRUE(velos::ListDirectory(Windows("dir"), entries).ok());
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "a.txt");
  EXPECT_EQ(entries[0].kind, velos::EntryKind::Regular);
  EXPECT_EQ(entries[1].name, "b.txt");
  EXPECT_EQ(entries[2].name, "sub");
  EXPECT_EQ(entries[2].kind, velos::EntryKind::Directory);
  EXPECT_EQ(entries[3].name, "é.txt");
  for (const auto& entry : entries) EXPECT_TRUE(entry.translatable) << entry.name;
  EXPECT_EQ(ReadFile("dir/b.txt"), "upper");

  EXPECT_FALSE(velos::ListDirectory(Windows("dir/a.txt"), entries).ok());
  EXPECT_FALSE(velos::ListDirectory(Windows("absent"), entries).ok());
  EXPECT_TRUE(entries.empty());
}

}  // namespace
