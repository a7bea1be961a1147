// What GetEntryInfo reports for each kind of entry, MakeDirectory's outcomes, ListDirectory and
// ReadRegularFile, as every back-end gives them. Each system's own entries (FIFOs, links, modes; files held
// by another program, letter case) are in rows of their own here, and in VELOSEntryInfoPosixTest.cpp and
// VELOSEntryInfoWin32Test.cpp where a whole case is one system's.
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "VELOS.h"
#include "VELTempDirTest.h"
#include "VELTestSystem.h"

#if defined(_WIN32)
#include "VELOSWin32TestSupport.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using std::string_literals::operator""s;

#if defined(_WIN32)
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

class VELOSEntryInfoTest : public VELTempDirTest {
 protected:
  // The native path of `relative` as the standard library takes it.
  fs::path Path(const std::string& relative) const {
#if defined(_WIN32)
    return velostest::Wide(Native(relative));
#else
    return Native(relative);
#endif
  }
};

TEST_F(VELOSEntryInfoTest, ReportsKindAccessAndSize) {
  WriteFile("file", "12345");
  WriteFile("readonly", "ro");
  fs::create_directory(Path("dir"));
#if defined(_WIN32)
  ASSERT_TRUE(velostest::SetReadOnly(Native("readonly"), true));
  WriteFile("locked", "held");
  fs::create_directory(Path("rodir"));
  ASSERT_TRUE(velostest::SetReadOnly(Native("rodir"), true));
  const velostest::ExclusiveOpen held(Native("locked"));
  ASSERT_TRUE(held.valid());
#else
  fs::permissions(Path("readonly"), fs::perms::owner_read | fs::perms::group_read);
  ASSERT_EQ(::mkfifo(Native("fifo").c_str(), 0600), 0);
  fs::create_symlink("file", Path("link"));
  fs::create_symlink("nowhere", Path("dangling"));
#endif

  const struct {
    std::string name;
    velos::EntryKind kind;
    bool ownerWritable, callerWritable, callerReadable;
    std::uint64_t size;
  } cases[] = {
    {"file", velos::EntryKind::Regular, true, true, true, 5},
    {"readonly", velos::EntryKind::Regular, false, false, true, 2},  // read-only even for root
    {"dir", velos::EntryKind::Directory, true, true, true, 0},
    {"missing", velos::EntryKind::None, false, false, false, 0},
    {"file\\below", velos::EntryKind::None, false, false, false, 0},  // a file on the way
    {"missing\\below", velos::EntryKind::None, false, false, false, 0},
#if defined(_WIN32)
    {"locked", velos::EntryKind::Regular, true, false, false, 4},  // another handle shares nothing
    {"rodir", velos::EntryKind::Directory, true, true, true, 0},   // the attribute does not guard a folder
#else
    {"fifo", velos::EntryKind::Other, true, true, true, 0},
    {"link", velos::EntryKind::Regular, true, true, true, 5},  // links are followed
    {"dangling", velos::EntryKind::None, false, false, false, 0},
#endif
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
    // The size of a folder is the file system's own on POSIX.
    if (c.kind != velos::EntryKind::Directory || kWindows) {
      EXPECT_EQ(info.size, c.size) << c.name;
    }
  }
  velos::EntryInfo info;
  ASSERT_TRUE(velos::GetEntryInfo(Windows("file"), info, velos::AccessChecks::None).ok());
  EXPECT_FALSE(info.callerReadable || info.callerWritable) << "checks not asked for stay false";
}

TEST_F(VELOSEntryInfoTest, IdentityIsSharedByHardLinksOnly) {
  WriteFile("a", "x");
  WriteFile("b", "x");
  fs::create_hard_link(Path("a"), Path("a2"));
  velos::EntryInfo a, a2, b;
  ASSERT_TRUE(velos::GetEntryInfo(Windows("a"), a).ok());
  ASSERT_TRUE(velos::GetEntryInfo(Windows("a2"), a2).ok());
  ASSERT_TRUE(velos::GetEntryInfo(Windows("b"), b).ok());
  EXPECT_EQ(std::pair(a.device, a.inode), std::pair(a2.device, a2.inode));
  EXPECT_NE(std::pair(a.device, a.inode), std::pair(b.device, b.inode));
}

TEST_F(VELOSEntryInfoTest, RefusesPathsItCannotTranslateOrReach) {
#if !defined(_WIN32)
  fs::create_symlink("loop", Path("loop"));
#endif
  const std::pair<std::string, int> cases[] = {
    {"", EINVAL},
    {"C:\\a\0b"s, EINVAL},
    {"\\\\server\\share\\f", EINVAL},
#if defined(_WIN32)
    {"C:\\\xff", EINVAL},
    {"NUL", EINVAL},  // a device
#else
    {"Z:\\\xff", EINVAL},
    {"Q:\\unmapped", EINVAL},
    {Windows() + "\\loop", ELOOP},
#endif
  };
  for (const auto& [path, code] : cases) {
    velos::EntryInfo info;
    const velos::Status status = velos::GetEntryInfo(path, info);
    EXPECT_EQ(status.code, code) << path << ": " << status.message;
    EXPECT_FALSE(status.message.empty());
    EXPECT_EQ(info.kind, velos::EntryKind::None);
  }
  // A name or a path too long to exist has nothing there (Windows may refuse it instead, saying why);
  // nothing may crash on it.
  std::string deep = Windows();
  for (int i = 0; i < 9000; ++i) deep += "\\abc";
  for (const std::string& tooLong : {Windows() + "\\" + std::string(300, 'x'), deep}) {
    velos::EntryInfo info;
    const velos::Status status = velos::GetEntryInfo(tooLong, info);
    EXPECT_TRUE(status.ok() || (kWindows && !status.message.empty())) << status.message;
    EXPECT_EQ(info.kind, velos::EntryKind::None);
  }
}

TEST_F(VELOSEntryInfoTest, MakeDirectory) {
  fs::create_directory(Path("existing"));
  WriteFile("file", "x");
  const std::pair<std::string, int> cases[] = {
    {"new", 0},
    {"existing", 0},
    {"existing\\..\\new2", 0},
    {"file", EEXIST},            // a file holds the name
    {"missing\\child", ENOENT},  // one level only
    {"file\\child", ENOTDIR},
#if defined(_WIN32)
    {"EXISTING", 0},  // the same folder
#endif
  };
  for (const auto& [relative, code] : cases) {
    const velos::Status status = velos::MakeDirectory(Windows() + "\\" + relative);
    EXPECT_EQ(status.code, code) << relative << ": " << status.message;
    if (code != 0) {
      EXPECT_NE(status.message.find(relative), std::string::npos) << status.message;
    }
  }
  EXPECT_TRUE(fs::is_directory(Path("new")));
  EXPECT_TRUE(fs::is_directory(Path("new2")));
  EXPECT_TRUE(fs::is_regular_file(Path("file")));
  if (kDriveMap) {
    EXPECT_EQ(velos::MakeDirectory("C:\\unmapped").code, EINVAL);
  }
}

TEST_F(VELOSEntryInfoTest, DryRunCreatesNoDirectory) {
  velos::SetDryRun(true);
  const velos::Status status = velos::MakeDirectory(Windows("new"));
  const velos::Status refused = velos::MakeDirectory("C:\\unmapped");
  velos::SetDryRun(false);
  EXPECT_TRUE(status.ok()) << status.message;
  EXPECT_FALSE(Exists("new"));
  if (kDriveMap) {
    EXPECT_EQ(refused.code, EINVAL);
  }
}

// Sorted by the bytes of the UTF-8 names; a name that cannot be a Windows name (it holds a backslash, on
// POSIX) is listed and flagged; on Windows a name in another letter case is the same file.
TEST_F(VELOSEntryInfoTest, ListDirectorySortsNamesByBytes) {
  WriteFile("dir/b.txt", "b");
  WriteFile("dir/a.txt", "a");
  WriteFile("dir/\xc3\xa9.txt", "accent");
  fs::create_directory(Path("dir/sub"));
  std::vector<std::pair<std::string, bool>> expected = {
      {"a.txt", true}, {"b.txt", true}, {"sub", true}, {"\xc3\xa9.txt", true}};
#if defined(_WIN32)
  WriteFile("dir/B.txt", "upper");  // the same file as b.txt
#else
  WriteFile("dir/odd\\name", "x");
  expected.insert(expected.begin() + 2, {"odd\\name", false});
#endif
  std::vector<velos::DirectoryEntry> entries;
  ASSERT_TRUE(velos::ListDirectory(Windows("dir"), entries).ok());
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].first);
    EXPECT_EQ(entries[i].translatable, expected[i].second) << entries[i].name;
    EXPECT_EQ(entries[i].kind,
              entries[i].name == "sub" ? velos::EntryKind::Directory : velos::EntryKind::Regular)
        << entries[i].name;
  }
#if defined(_WIN32)
  EXPECT_EQ(ReadFile("dir/b.txt"), "upper");
#endif

  EXPECT_FALSE(velos::ListDirectory(Windows("dir/a.txt"), entries).ok());
  EXPECT_FALSE(velos::ListDirectory(Windows("absent"), entries).ok());
  EXPECT_TRUE(entries.empty());
}

TEST_F(VELOSEntryInfoTest, ReadRegularFileRefusesAtOnceWhatIsNoSmallRegularFile) {
  WriteFile("batch.xml", "<Batch/>");
  WriteFile("big", std::string(100, 'x'));
  fs::create_directory(Path("dir"));
#if !defined(_WIN32)
  ASSERT_EQ(::mkfifo(Native("fifo").c_str(), 0600), 0);  // nobody writes it: a read would wait for ever
#endif
  const struct {
    std::string path;
    int code;
  } cases[] = {
    {Windows("batch.xml"), 0},
    {Windows("big"), EFBIG},
    {Windows("dir"), EINVAL},
    {Windows("absent"), ENOENT},
#if !defined(_WIN32)
    {Windows("fifo"), EINVAL},
    {"Z:\\dev\\null", EINVAL},
#endif
  };
  for (const auto& c : cases) {
    std::string content = "stale";
    const velos::Status status = velos::ReadRegularFile(c.path, 99, content);
    EXPECT_EQ(status.code, c.code) << c.path << ": " << status.message;
    EXPECT_EQ(content, c.code == 0 ? "<Batch/>" : "") << c.path;
  }
}

}  // namespace
