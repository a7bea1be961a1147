// Path canonicalisation and safe names, as every back-end gives them: the POSIX back-end resolves paths
// lexically through its drive map, the Win32 one through the system; the forms each one alone resolves are in
// rows of their own. The translation to and from native paths is each system's own (VELOSPathPosixTest.cpp,
// VELOSPathWin32Test.cpp).
#include <cerrno>
#include <string>

#include "VELOSPathTestSupport.h"

namespace {

using std::string_literals::operator""s;

TEST_F(VELOSPathTest, CurrentDirectoryIsTheTemporaryFolder) {
  EXPECT_EQ(cwd_, Windows());
  EXPECT_EQ(cwd_.substr(1, 2), ":\\");
#if defined(_WIN32)
  EXPECT_EQ(cwd_, Native());  // the native form is the Windows form
#else
  EXPECT_EQ(cwd_.substr(0, 3), "Z:\\");  // Z: is "/"
#endif
}

TEST_F(VELOSPathTest, CanonicalWindowsPath) {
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
    {"\\x\\y", "{root}x\\y"},  // the root of the current drive
    {"rel\\f", "{cwd}\\rel\\f"},
    {"rel/f", "{cwd}\\rel\\f"},
    {".", "{cwd}"},
    {"..", "{parent}"},
    {"..\\sibling", "{parent}\\sibling"},
    {"", ""},
    {"\\\\server\\share\\f", ""},
    {"//server/share/f", ""},
    {"\\\\?\\C:\\x", ""},
    {"\\\\.\\device", ""},
    {"C:\\a\0b"s, ""},
    {"C:\\\xff\xfe", ""},
#if defined(_WIN32)
    {"{cwd}\\..\\sibling", "{parent}\\sibling"},
    {"a b\\c d", "{cwd}\\a b\\c d"},
    {"Straße\\é.model", "{cwd}\\Straße\\é.model"},
    {"NUL", ""},  // a device name, not a file
#else
    {"C:\\a\\.", "C:\\a"},               // forms close to canonical that still need the walk
    {"C:\\a\\..", "C:\\"},
    {"C:\\a\\.\\b", "C:\\a\\b"},
    {"C:\\a\\..\\b", "C:\\b"},
    {"C:\\.\\a", "C:\\a"},
    {"C:\\a\\", "C:\\a"},
    {"C:\\\\a", "C:\\a"},
    {"C:\\a\\.b\\..c\\...", "C:\\a\\.b\\..c\\..."},  // names that only begin with dots, kept as they are
    {"Z:", "{cwd}"},                                 // the current drive: the current directory
    {"z:sub\\f", "{cwd}\\sub\\f"},
    {"/x/./y", "Z:\\x\\y"},
    {"a b\\c:d", "{cwd}\\a b\\c:d"},
    {"C:\\\xc0\xaf", ""},      // overlong "/"
    {"C:\\\xed\xa0\x80", ""},  // a surrogate written as UTF-8
#endif
  };
  for (const auto& c : cases) {
    const std::string expected = Expand(c.expected);
    std::string out = "untouched";
    const velos::Status status = velos::CanonicalWindowsPath(Expand(c.input), out);
    if (expected.empty()) {
      EXPECT_EQ(status.code, EINVAL) << c.input << " gave " << out;
      EXPECT_FALSE(status.message.empty()) << c.input;
      EXPECT_EQ(out, "untouched") << c.input;
    } else {
      EXPECT_TRUE(status.ok()) << c.input << ": " << status.message;
      EXPECT_EQ(out, expected) << c.input;
    }
  }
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
