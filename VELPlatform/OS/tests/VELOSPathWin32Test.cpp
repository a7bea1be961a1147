// Paths on Windows: the system's own resolution against the current directory of each drive, the native
// form being the Windows form, and no drive map.
#include <cerrno>
#include <filesystem>
#include <string>

#include "VELOSWin32TestSupport.h"

namespace {

using std::string_literals::operator""s;

// Runs each test in its own current directory, the fresh temporary folder on drive C:.
class VELOSPathWin32Test : public VELTempDirTest {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(velostest::Wide(Native()));
    ASSERT_TRUE(velos::CurrentDirectory(cwd_).ok());
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    VELTempDirTest::TearDown();
  }

  // "{cwd}" stands for the current directory, "{parent}" for its parent, "{root}" for the root of its drive
  // and "{other}" for a drive letter that is not the current one.
  std::string Expand(std::string text) const {
    const std::string parent = cwd_.substr(0, cwd_.rfind('\\'));
    const std::string other(1, cwd_[0] == 'D' ? 'E' : 'D');
    for (const auto& [key, value] : {std::pair{"{cwd}"s, cwd_}, std::pair{"{parent}"s, parent},
                                     std::pair{"{root}"s, cwd_.substr(0, 3)}, std::pair{"{other}"s, other}}) {
      for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    }
    return text;
  }

  std::filesystem::path saved_;
  std::string cwd_;
};

TEST_F(VELOSPathWin32Test, CurrentDirectoryIsTheTemporaryFolder) {
  EXPECT_EQ(cwd_, Windows());
  EXPECT_EQ(cwd_, Native());
  EXPECT_EQ(cwd_.substr(1, 2), ":\\");
}

TEST_F(VELOSPathWin32Test, CanonicalWindowsPath) {
  const struct {
    std::string input, expected;  // expected empty: the call must fail with EINVAL
  } cases[] = {
      {"C:\\a\\b", "C:\\a\\b"},
      {"c:/a/b/", "C:\\a\\b"},
      {"C:\\a\\\\b\\.\\c\\..\\d\\", "C:\\a\\b\\d"},
      {"C:\\..\\..", "C:\\"},
      {"C:\\", "C:\\"},
      {"C:/", "C:\\"},
      {"{other}:", "{other}:\\"},  // another drive than the current one: its root
      {"{other}:x\\y", "{other}:\\x\\y"},
      {"{cwd}\\..\\sibling", "{parent}\\sibling"},
      {"\\x\\y", "{root}x\\y"},  // the root of the current drive
      {"rel\\f", "{cwd}\\rel\\f"},
      {"rel/f", "{cwd}\\rel\\f"},
      {".", "{cwd}"},
      {"..", "{parent}"},
      {"..\\sibling", "{parent}\\sibling"},
      {"a b\\c d", "{cwd}\\a b\\c d"},
      {"Straße\\é.model", "{cwd}\\Straße\\é.model"},
      {"", ""},
      {"\\\\server\\share\\f", ""},
      {"//server/share/f", ""},
      {"\\\\?\\C:\\x", ""},
      {"\\\\.\\device", ""},
      {"NUL", ""},  // a device name, not a file
      {"C:\\a\0b"s, ""},
      {"C:\\\xff\xfe", ""},
  };
  for (const auto& c : cases) {
    const std::string expected = Expand(c.expected);
    std::string out = "untouched";
    const velos::Status status = velos::CanonicalWindowsPath(Expand(c.input), out);
    if (expected.empty()) {
      EXPECT_EQ(status.code, EINVAL) << c.input << " gave " << out;
      EXPECT_FALSE(status.message.empty());
      EXPECT_EQ(out, "untouched") << c.input;
    } else {
      EXPECT_TRUE(status.ok()) << c.input << ": " << status.message;
      EXPECT_EQ(out, expected) << c.input;
    }
  }
}

// Windows drops the trailing dots and spaces of names; the canonical form has none left to drop.
TEST_F(VELOSPathWin32Test, TrailingDotsAndSpacesGoAndTheResultIsStable) {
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

TEST_F(VELOSPathWin32Test, NativeAndWindowsFormsAreTheSame) {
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

TEST_F(VELOSPathWin32Test, DrivesCannotBeMapped) {
  const velos::Status status = velos::MapDrive('Q', Native());
  EXPECT_EQ(status.code, ENOTSUP);
  EXPECT_NE(status.message.find("Q:"), std::string::npos) << status.message;
  velos::ResetDriveMap();
  std::string native;
  ASSERT_TRUE(velos::ToNative("Q:\\data", native).ok());
  EXPECT_EQ(native, "Q:\\data");  // a letter is what the system makes of it, mapped or not
}

}  // namespace
