// Path canonicalisation and translation through the drive map, both ways.
#include <cerrno>
#include <filesystem>
#include <string>

#include "VELOS.h"
#include "VELTempDirTest.h"

namespace {

using std::string_literals::operator""s;

// Runs each test in its own current directory (the fresh temporary folder) with a known drive map:
// C: -> /some/folder, E: -> /some/folder/deeper, Z: -> / (the default).
class VELOSPathTest : public VELTempDirTest {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(Native());
    ASSERT_TRUE(velos::MapDrive('C', "/some/folder").ok());
    ASSERT_TRUE(velos::MapDrive('e', "/some/folder/deeper/").ok());
    ASSERT_TRUE(velos::CurrentDirectory(cwd_).ok());
  }
  void TearDown() override {
    velos::ResetDriveMap();
    std::filesystem::current_path(saved_);
    VELTempDirTest::TearDown();
  }

  // "{cwd}" stands for the current directory in Windows form, "{parent}" for its parent.
  std::string Expand(std::string text) const {
    const std::string parent = cwd_.substr(0, cwd_.rfind('\\'));
    for (const auto& [key, value] : {std::pair{"{cwd}"s, cwd_}, std::pair{"{parent}"s, parent}}) {
      for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    }
    return text;
  }

  std::filesystem::path saved_;
  std::string cwd_;
};

struct Case {
  std::string input;
  std::string expected;  // empty: the call must fail with EINVAL
};

TEST_F(VELOSPathTest, CurrentDirectoryIsTheTemporaryFolderOnZ) {
  EXPECT_EQ(cwd_, Windows());
  EXPECT_EQ(cwd_.substr(0, 3), "Z:\\");
}

TEST_F(VELOSPathTest, CanonicalWindowsPath) {
  const Case cases[] = {
      {"C:\\a\\b", "C:\\a\\b"},
      {"c:/a/b/", "C:\\a\\b"},
      {"C:\\a\\\\b\\.\\c\\..\\d\\", "C:\\a\\b\\d"},
      {"C:\\..\\..", "C:\\"},
      {"C:\\", "C:\\"},
      {"C:\\a\\.", "C:\\a"},  // forms close to canonical that still need the walk
      {"C:\\a\\..", "C:\\"},
      {"C:\\a\\.\\b", "C:\\a\\b"},
      {"C:\\a\\..\\b", "C:\\b"},
      {"C:\\.\\a", "C:\\a"},
      {"C:\\a\\", "C:\\a"},
      {"C:\\\\a", "C:\\a"},
      {"C:\\a\\.b\\..c\\...", "C:\\a\\.b\\..c\\..."},  // names that only begin with dots
      {"C:/", "C:\\"},
      {"C:", "C:\\"},  // another drive than the current one: its root
      {"C:x\\y", "C:\\x\\y"},
      {"Z:", "{cwd}"},  // the current drive: the current directory
      {"z:sub\\f", "{cwd}\\sub\\f"},
      {"\\x\\y", "Z:\\x\\y"},  // root of the current drive
      {"/x/./y", "Z:\\x\\y"},
      {"rel\\f", "{cwd}\\rel\\f"},
      {"rel/f", "{cwd}\\rel\\f"},
      {".", "{cwd}"},
      {"..", "{parent}"},
      {"..\\sibling", "{parent}\\sibling"},
      {"a b\\c:d", "{cwd}\\a b\\c:d"},
      {"", ""},
      {"\\\\server\\share\\f", ""},
      {"//server/share/f", ""},
      {"\\\\?\\C:\\x", ""},
      {"\\\\.\\device", ""},
      {"C:\\a\0b"s, ""},
      {"C:\\\xff\xfe", ""},
      {"C:\\\xc0\xaf", ""},      // overlong "/"
      {"C:\\\xed\xa0\x80", ""},  // a surrogate written as UTF-8
  };
  for (const auto& c : cases) {
    std::string out = "untouched";
    const velos::Status status = velos::CanonicalWindowsPath(c.input, out);
    if (c.expected.empty()) {
      EXPECT_EQ(status.code, EINVAL) << c.input;
      EXPECT_FALSE(status.message.empty()) << c.input;
      EXPECT_EQ(out, "untouched") << c.input;
    } else {
      EXPECT_TRUE(status.ok()) << c.input << ": " << status.message;
      EXPECT_EQ(out, Expand(c.expected)) << c.input;
    }
  }
}

TEST_F(VELOSPathTest, ToNativeUsesTheDriveMap) {
  const Case cases[] = {
      {"C:\\x\\y", "/some/folder/x/y"},
      {"c:/x/y", "/some/folder/x/y"},
      {"C:\\", "/some/folder"},
      {"C:\\x\\.y\\z", "/some/folder/x/.y/z"},
      {"C:\\x\\.\\y", "/some/folder/x/y"},
      {"C:\\x\\..\\..", "/some/folder"},  // ".." stops at the drive root
      {"E:\\f", "/some/folder/deeper/f"},
      {"Z:\\etc", "/etc"},
      {"Z:\\", "/"},
      {"z:/etc/../usr", "/usr"},
      {"rel\\f", "{native}/rel/f"},
      {"D:\\x", ""},  // not mapped
      {"\\\\server\\share", ""},
  };
  for (const auto& c : cases) {
    std::string native;
    const velos::Status status = velos::ToNative(c.input, native);
    if (c.expected.empty()) {
      EXPECT_EQ(status.code, EINVAL) << c.input;
    } else {
      std::string expected = c.expected;
      if (expected.rfind("{native}", 0) == 0) expected.replace(0, 8, Native());
      EXPECT_TRUE(status.ok()) << c.input << ": " << status.message;
      EXPECT_EQ(native, expected) << c.input;
    }
  }
}

TEST_F(VELOSPathTest, UnmappedDriveIsNamedInTheMessage) {
  std::string native;
  const velos::Status status = velos::ToNative("D:\\data\\a.model", native);
  EXPECT_EQ(status.code, EINVAL);
  EXPECT_NE(status.message.find("D:\\data\\a.model"), std::string::npos) << status.message;
  EXPECT_NE(status.message.find("drive D: is not mapped"), std::string::npos) << status.message;
}

TEST_F(VELOSPathTest, FromNativeTakesTheLongestRoot) {
  const Case cases[] = {
      {"/some/folder/x", "C:\\x"},
      {"/some/folder", "C:\\"},
      {"/some/folder/", "C:\\"},
      {"/some/folderx", "Z:\\some\\folderx"},  // a root matches whole components only
      {"/some/folder/deeper/f", "E:\\f"},
      {"/some/folder/deeper2", "C:\\deeper2"},
      {"/etc", "Z:\\etc"},
      {"/", "Z:\\"},
      {"//x///y/", "Z:\\x\\y"},
      {"/a/./b/../c", "Z:\\a\\c"},
      {"/some/folder/x/../..", "Z:\\some"},
      {"sub/f", "{cwd}\\sub\\f"},
      {"./sub/../g", "{cwd}\\g"},
      {"/tmp/a\\b", ""},  // a name with a backslash has no Windows form
      {"/tmp/a\\b/c", ""},
      {"", ""},
      {"/tmp/a\0b"s, ""},
      {"/tmp/\xff", ""},
  };
  for (const auto& c : cases) {
    std::string windows = "untouched";
    const velos::Status status = velos::FromNative(c.input, windows);
    if (c.expected.empty()) {
      EXPECT_EQ(status.code, EINVAL) << c.input;
      EXPECT_EQ(windows, "untouched") << c.input;
    } else {
      EXPECT_TRUE(status.ok()) << c.input << ": " << status.message;
      EXPECT_EQ(windows, Expand(c.expected)) << c.input;
    }
  }
}

TEST_F(VELOSPathTest, BackslashRefusalNamesTheComponent) {
  std::string windows;
  const velos::Status status = velos::FromNative("/tmp/odd\\name/f", windows);
  EXPECT_EQ(status.code, EINVAL);
  EXPECT_NE(status.message.find("odd\\name"), std::string::npos) << status.message;
  EXPECT_NE(status.message.find("backslash"), std::string::npos) << status.message;
}

TEST_F(VELOSPathTest, PathOutsideEveryDriveIsRefused) {
  ASSERT_TRUE(velos::MapDrive('Z', "/some").ok());
  std::string windows;
  EXPECT_EQ(velos::FromNative("/etc/passwd", windows).code, EINVAL);
  EXPECT_TRUE(velos::FromNative("/some/x", windows).ok());
  EXPECT_EQ(windows, "Z:\\x");
  // The current directory is now outside every drive, so relative paths cannot be resolved.
  EXPECT_EQ(velos::CanonicalWindowsPath("rel", windows).code, EINVAL);
  velos::ResetDriveMap();
  EXPECT_EQ(velos::ToNative("C:\\x", windows).code, EINVAL);  // the reset dropped C:
  EXPECT_TRUE(velos::FromNative("/etc/passwd", windows).ok());
  EXPECT_EQ(windows, "Z:\\etc\\passwd");
}

TEST_F(VELOSPathTest, RoundTripGivesTheCanonicalForm) {
  for (const char* path : {"C:\\a\\b.model", "e:/x/../y", "Z:\\usr\\lib", "C:\\", "E:\\", "rel\\a"}) {
    std::string canonical, native, back;
    ASSERT_TRUE(velos::CanonicalWindowsPath(path, canonical).ok()) << path;
    ASSERT_TRUE(velos::ToNative(path, native).ok()) << path;
    ASSERT_TRUE(velos::FromNative(native, back).ok()) << path;
    EXPECT_EQ(back, canonical) << path;
  }
}

TEST(VELOSDriveMap, RefusesBadLettersAndRoots) {
  EXPECT_EQ(velos::MapDrive('1', "/x").code, EINVAL);
  EXPECT_EQ(velos::MapDrive('\0', "/x").code, EINVAL);
  EXPECT_EQ(velos::MapDrive('C', "relative/x").code, EINVAL);
  EXPECT_EQ(velos::MapDrive('C', "").code, EINVAL);
  EXPECT_EQ(velos::MapDrive('C', "/a\0b"s).code, EINVAL);
  std::string native;
  EXPECT_EQ(velos::ToNative("C:\\x", native).code, EINVAL);  // nothing was mapped
}

TEST(VELOSIsSafeComponent, AcceptsOnlyOnePlainName) {
  const std::pair<std::string, bool> cases[] = {
      {"a.model", true},
      {"with space", true},
      {".hidden", true},
      {"...", true},
      {std::string(255, 'n'), true},
      {"", false},
      {".", false},
      {"..", false},
      {"a\\b", false},
      {"a/b", false},
      {"a\0b"s, false},
      {std::string(256, 'n'), false},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(velos::IsSafeComponent(name), safe) << name;
}

}  // namespace
