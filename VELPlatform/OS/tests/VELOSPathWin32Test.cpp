// Paths on Windows: the system drops trailing dots and spaces, the native form is the Windows form, and no
// drive is mapped. Canonical forms, which every back-end gives, are in VELOSPathTest.cpp.
#include <cerrno>
#include <filesystem>
#include <string>

#include "VELOSPathTestSupport.h"

namespace {

using std::string_literals::operator""s;

// Windows drops the trailing dots and spaces of names; the canonical form has none left to drop.
TEST_F(VELOSPathTest, TrailingDotsAndSpacesGoAndTheResultIsStable) {
  for (const char* path : {"C:\\x\\a.", "C:\\x\\a. .", "C:\\da..\\a.\\\\a.\\..odel", "C:\\x\\b .\\c"}) {
    std::string once, twice;
    ASSERT_TRUE(velos::CanonicalWindowsPath(path, once).ok()) << path;
    ASSERT_TRUE(velos::CanonicalWindowsPath(once, twice).ok()) << once;
    EXPECT_EQ(twice, once) << path;
    EXPECT_NE(once.back(), '.') << path;
  }
  std::string canonical;
  ASSERT_TRUE(velos::CanonicalWindowsPath("C:\\x\\a.", canonical).ok());
  EXPECT_EQ(canonical, "C:\\x\\a");
}

TEST_F(VELOSPathTest, NativeAndWindowsFormsAreTheSame) {
  for (const char* path : {"c:/a/../b", "C:\\x\\y\\", "rel\\a", "\\top"}) {
    std::string canonical, native, back;
    ASSERT_TRUE(velos::CanonicalWindowsPath(path, canonical).ok()) << path;
    ASSERT_TRUE(velos::ToNative(path, native).ok()) << path;
    ASSERT_TRUE(velos::FromNative(path, back).ok()) << path;
    EXPECT_EQ(native, canonical) << path;
    EXPECT_EQ(back, canonical) << path;
  }
  std::string windows;
  EXPECT_EQ(velos::FromNative("", windows).code, EINVAL);
  EXPECT_EQ(velos::FromNative("\\\\server\\share", windows).code, EINVAL);
}

TEST_F(VELOSPathTest, DrivesCannotBeMapped) {
  const velos::Status status = velos::MapDrive('Q', Native());
  EXPECT_EQ(status.code, ENOTSUP);
  EXPECT_NE(status.message.find("Q:"), std::string::npos) << status.message;
  velos::ResetDriveMap();
  std::string native;
  ASSERT_TRUE(velos::ToNative("Q:\\data", native).ok());
  EXPECT_EQ(native, "Q:\\data");  // a letter is what the system makes of it, mapped or not
}

}  // namespace
