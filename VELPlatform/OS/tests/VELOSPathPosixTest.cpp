// The POSIX back-end's translation of paths through the drive map, both ways. Canonical forms, which every
// back-end gives, are in VELOSPathTest.cpp.
#include <cerrno>
#include <filesystem>
#include <string>

#include "VELOSPathTestSupport.h"

namespace {

using std::string_literals::operator""s;

// Runs tables of paths through ToNative and FromNative under the drive map that the fixture sets
// up: C: on /some/folder, E: on the folder deeper inside it and Z: on the root. Both directions
// share one row type, and a round trip then joins them through the canonical form. A mapping
// outlives the call that made it, so a test that changes the map counts on the fixture's TearDown
// to reset it. The last test uses no fixture and so starts with C: unmapped.
struct Case {
  std::string input;
  std::string expected;  // empty: the call must fail with EINVAL
};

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
      // A relative path resolves against the current directory, which the fixture made its
      // temporary folder. That folder is not known when the row is written, so the 8 characters
      // "{native}" hold its place until here.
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

// The roots nest, so several drives can fit one path and the deepest root wins:
// /some/folder/deeper/f lies under Z:, C: and E: and becomes E:\f. Dots are resolved before a root
// is picked, so /some/folder/x/../.. is first /some and then Z:\some, whereas ToNative stops such
// a walk at the drive's root.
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
    // A refused path must leave the caller's string alone; the marker would show it being cleared
    // or half written.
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
  // Z: stands for / until this call moves it, and then no root covers /etc.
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

// Holds only for paths whose own drive has the longest root: C:\deeper\f would become
// /some/folder/deeper/f and come back as E:\f, so a row like it would fail.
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
  // The s suffix keeps the zero byte; without it the root would end at "/a".
  EXPECT_EQ(velos::MapDrive('C', "/a\0b"s).code, EINVAL);
  std::string native;
  EXPECT_EQ(velos::ToNative("C:\\x", native).code, EINVAL);  // nothing was mapped
}

}  // namespace
