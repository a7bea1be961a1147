// What GetEntryInfo reports for each kind of entry, and MakeDirectory's outcomes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "VELOS.h"
#include "VELTempDirTest.h"

namespace {

namespace fs = std::filesystem;
using std::string_literals::operator""s;

class VELOSEntryInfoTest : public VELTempDirTest {};

TEST_F(VELOSEntryInfoTest, ReportsKindAccessAndSize) {
  WriteFile("file", "12345");
  WriteFile("readonly", "ro");
  fs::permissions(Native("readonly"), fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(Native("dir"));
  ASSERT_EQ(::mkfifo(Native("fifo").c_str(), 0600), 0);
  fs::create_symlink("file", Native("link"));
  fs::create_symlink("nowhere", Native("dangling"));

  struct Expected {
    std::string name;
    velos::EntryKind kind;
    bool ownerWritable, callerWritable, callerReadable;
    std::uint64_t size;
  };
  const Expected cases[] = {
      {"file", velos::EntryKind::Regular, true, true, true, 5},
      {"readonly", velos::EntryKind::Regular, false, false, true, 2},  // read-only even for root
      {"dir", velos::EntryKind::Directory, true, true, true, 0},
      {"fifo", velos::EntryKind::Other, true, true, true, 0},
      {"link", velos::EntryKind::Regular, true, true, true, 5},  // links are followed
      {"dangling", velos::EntryKind::None, false, false, false, 0},
      {"missing", velos::EntryKind::None, false, false, false, 0},
      {"file/below", velos::EntryKind::None, false, false, false, 0},  // a file on the way
      {"missing/below", velos::EntryKind::None, false, false, false, 0},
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
    if (c.kind == velos::EntryKind::Regular) {
      EXPECT_EQ(info.size, c.size) << c.name;
    }
  }
}

TEST_F(VELOSEntryInfoTest, IdentityIsSharedByHardLinksOnly) {
  WriteFile("a", "x");
  WriteFile("b", "x");
  fs::create_hard_link(Native("a"), Native("a2"));
  velos::EntryInfo a, a2, b;
  ASSERT_TRUE(velos::GetEntryInfo(Windows("a"), a).ok());
  ASSERT_TRUE(velos::GetEntryInfo(Windows("a2"), a2).ok());
  ASSERT_TRUE(velos::GetEntryInfo(Windows("b"), b).ok());
  EXPECT_EQ(std::pair(a.device, a.inode), std::pair(a2.device, a2.inode));
  EXPECT_NE(std::pair(a.device, a.inode), std::pair(b.device, b.inode));
}

TEST_F(VELOSEntryInfoTest, RefusesPathsItCannotTranslateOrReach) {
  fs::create_symlink("loop", Native("loop"));
  const std::pair<std::string, int> cases[] = {
      {"", EINVAL},         {"C:\\a\0b"s, EINVAL},    {"\\\\server\\share\\f", EINVAL},
      {"Z:\\\xff", EINVAL}, {"Q:\\unmapped", EINVAL}, {Windows() + "\\loop", ELOOP},
  };
  for (const auto& [path, code] : cases) {
    velos::EntryInfo info;
    const velos::Status status = velos::GetEntryInfo(path, info);
    EXPECT_EQ(status.code, code) << path << ": " << status.message;
    EXPECT_FALSE(status.message.empty());
    EXPECT_EQ(info.kind, velos::EntryKind::None);
  }
  // A name or a path too long to exist has nothing there; nothing may crash on it.
  std::string deep = Windows();
  for (int i = 0; i < 3000; ++i) deep += "\\abc";
  for (const std::string& tooLong : {Windows() + "\\" + std::string(300, 'x'), deep}) {
    velos::EntryInfo info;
    EXPECT_TRUE(velos::GetEntryInfo(tooLong, info).ok());
    EXPECT_EQ(info.kind, velos::EntryKind::None);
  }
}

TEST_F(VELOSEntryInfoTest, MakeDirectory) {
  fs::create_directory(Native("existing"));
  WriteFile("file", "x");
  const std::pair<std::string, int> cases[] = {
      {"new", 0},
      {"existing", 0},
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
  EXPECT_TRUE(fs::is_directory(Native("new")));
  EXPECT_TRUE(fs::is_directory(Native("new2")));
  EXPECT_TRUE(fs::is_regular_file(Native("file")));
  EXPECT_EQ(velos::MakeDirectory("C:\\unmapped").code, EINVAL);
}

TEST_F(VELOSEntryInfoTest, DryRunCreatesNoDirectory) {
  velos::SetDryRun(true);
  const velos::Status status = velos::MakeDirectory(Windows("new"));
  const velos::Status refused = velos::MakeDirectory("C:\\unmapped");
  velos::SetDryRun(false);
  EXPECT_TRUE(status.ok()) << status.message;
  EXPECT_FALSE(Exists("new"));
  EXPECT_EQ(refused.code, EINVAL);
}

}  // namespace

TEST_F(VELOSEntryInfoTest, ListDirectorySortsNamesAndFlagsUntranslatableOnes) {
  WriteFile("dir/b.txt", "b");
  WriteFile("dir/a.txt", "a");
  WriteFile("dir/odd\\name", "x");
  ASSERT_EQ(::mkdir(Native("dir/sub").c_str(), 0755), 0);
  std::vector<velos::DirectoryEntry> entries;
  ASSERT_TRUE(velos::ListDirectory(Windows("dir"), entries).ok());
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "a.txt");
  EXPECT_EQ(entries[0].kind, velos::EntryKind::Regular);
  EXPECT_EQ(entries[1].name, "b.txt");
  EXPECT_EQ(entries[2].name, "odd\\name");
  EXPECT_FALSE(entries[2].translatable);
  EXPECT_EQ(entries[3].name, "sub");
  EXPECT_EQ(entries[3].kind, velos::EntryKind::Directory);
  EXPECT_TRUE(entries[3].translatable);

  EXPECT_FALSE(velos::ListDirectory(Windows("dir/a.txt"), entries).ok());
  EXPECT_FALSE(velos::ListDirectory(Windows("absent"), entries).ok());
}

TEST_F(VELOSEntryInfoTest, ListDirectoryTellsLinksFromWhatTheyLeadTo) {
  WriteFile("dir/file", "f");
  ASSERT_EQ(::mkdir(Native("dir/sub").c_str(), 0755), 0);
  fs::create_directory_symlink(".", Native("dir/loop"));
  fs::create_symlink("file", Native("dir/tofile"));
  std::vector<velos::DirectoryEntry> entries;
  ASSERT_TRUE(velos::ListDirectory(Windows("dir"), entries).ok());
  ASSERT_EQ(entries.size(), 4u);
  const std::pair<velos::EntryKind, bool> expected[] = {{velos::EntryKind::Regular, false},
                                                        {velos::EntryKind::Directory, true},
                                                        {velos::EntryKind::Directory, false},
                                                        {velos::EntryKind::Regular, true}};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].kind, expected[i].first) << entries[i].name;
    EXPECT_EQ(entries[i].link, expected[i].second) << entries[i].name;
  }
}

TEST_F(VELOSEntryInfoTest, ReadRegularFileRefusesAtOnceWhatIsNoSmallRegularFile) {
  WriteFile("batch.xml", "<Batch/>");
  WriteFile("big", std::string(100, 'x'));
  fs::create_directory(Native("dir"));
  ASSERT_EQ(::mkfifo(Native("fifo").c_str(), 0600), 0);  // nobody writes it: a read would wait for ever
  struct Case {
    std::string path;
    int code;
  };
  const Case cases[] = {{Windows("batch.xml"), 0}, {Windows("big"), EFBIG},   {Windows("dir"), EINVAL},
                        {Windows("fifo"), EINVAL}, {"Z:\\dev\\null", EINVAL}, {Windows("absent"), ENOENT}};
  for (const Case& c : cases) {
    std::string content = "stale";
    const velos::Status status = velos::ReadRegularFile(c.path, 99, content);
    EXPECT_EQ(status.code, c.code) << c.path << ": " << status.message;
    EXPECT_EQ(content, c.code == 0 ? "<Batch/>" : "") << c.path;
  }
}
