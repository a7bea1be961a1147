/*
 * Checks the path functions that split a path into directory and file, join the two again, resolve
 * a path to its absolute form, and create a directory. The first three work on text with Windows
 * separators, and their cases pin down drives, roots, empty parts and non-ASCII names. VELMakePath
 * and VELGetRealPath hand back a new string that the caller must delete, so the tests put it in a
 * unique_ptr. Directory creation runs against real entries supplied by the temporary directory
 * fixture.
 */
#include "VELPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VELOS.h"
#include "VELTempDirTest.h"

namespace {

struct SplitCase {
  const char* path;
  const char* directory;
  const char* file;
};

// Takes the splitter as a function pointer so that both variants run through the same checks. The
// outputs start as "preset" to show that an empty part is written and not merely left alone.
void ExpectSplits(HRESULT (*iSplit)(const VELUnicodeString*, VELUnicodeString*, VELUnicodeString*),
                  const SplitCase& iCase) {
  SCOPED_TRACE(iCase.path);
  const VELUnicodeString path(iCase.path);
  VELUnicodeString directory("preset"), file("preset");
  EXPECT_EQ(iSplit(&path, &directory, &file), S_OK);
  EXPECT_EQ(directory, iCase.directory);
  EXPECT_EQ(file, iCase.file);
}

TEST(VELSplitPath, CutsAtTheLastBackslash) {
  // The cutting backslash belongs to neither part, so "C:\data\" gives an empty file name. Without
  // a backslash the whole text is the file name, even with a drive in front, as in "C:a.txt".
  const SplitCase cases[] = {
      {"C:\\a.txt", "C:", "a.txt"},     {"C:\\data\\in\\a.model", "C:\\data\\in", "a.model"},
      {"C:\\data\\", "C:\\data", ""},   {"\\a.txt", "", "a.txt"},
      {"a.txt", "", "a.txt"},           {"C:a.txt", "", "C:a.txt"},
      {"d/x\\a.txt", "d/x", "a.txt"},  // a forward slash is part of a name here
      {"C:/d/a.txt", "", "C:/d/a.txt"}, {"", "", ""},
  };
  for (const SplitCase& c : cases) ExpectSplits(VELSplitPath, c);
}

TEST(VELSplitPathEx, AlsoCutsAtSlashesAndDropsABareDrive) {
  // A drive directly before a name is dropped, so "C:a.txt" gives "a.txt" with an empty directory.
  // In "C:\a.txt" a separator follows the drive, and "C:" is kept as the directory.
  const SplitCase cases[] = {
      {"C:\\a.txt", "C:", "a.txt"},
      {"C:/d/a.txt", "C:/d", "a.txt"},
      {"C:\\d/a.txt", "C:\\d", "a.txt"},
      {"C:/d\\a.txt", "C:/d", "a.txt"},
      {"a.txt", "", "a.txt"},
      {"C:a.txt", "", "a.txt"},
      {"C:", "", ""},
      {"", "", ""},
  };
  for (const SplitCase& c : cases) ExpectSplits(VELSplitPathEx, c);
}

TEST(VELSplitPath, RefusesNullArgumentsAndAcceptsAliasedOutputs) {
  VELUnicodeString path("C:\\d\\f"), directory, file;
  for (auto split : {VELSplitPath, VELSplitPathEx}) {
    EXPECT_EQ(split(nullptr, &directory, &file), E_INVALIDARG);
    EXPECT_EQ(split(&path, nullptr, &file), E_INVALIDARG);
    EXPECT_EQ(split(&path, &directory, nullptr), E_INVALIDARG);
  }
  // The path is also the file output, so the function must not write the file name before it has
  // taken the directory from the same string.
  EXPECT_EQ(VELSplitPath(&path, &directory, &path), S_OK);
  EXPECT_EQ(directory, "C:\\d");
  EXPECT_EQ(path, "f");
}

TEST(VELMakePath, JoinsWithOneBackslash) {
  struct Case {
    const char* directory;
    const char* name;
    const char* expected;  // null: refused
  };
  // A separator is added unless the directory already ends in one: "C:" and "C:\" both give
  // "C:\a". An empty directory or name is refused.
  const Case cases[] = {
      {"C:\\d", "a.txt", "C:\\d\\a.txt"},
      {"C:\\d\\", "a.txt", "C:\\d\\a.txt"},
      {"C:\\", "a", "C:\\a"},
      {"C:", "a", "C:\\a"},
      {"C:\\\xC3\xA9", "\xF0\x9F\x98\x80", "C:\\\xC3\xA9\\\xF0\x9F\x98\x80"},
      {"", "a.txt", nullptr},
      {"C:\\d", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " + " + c.name);
    const VELUnicodeString directory(c.directory), name(c.name);
    VELUnicodeString stale;  // the result must be overwritten, on failure too
    VELUnicodeString* result = &stale;
    const HRESULT hr = VELMakePath(&directory, &name, &result);
    // Must come before the unique_ptr takes the pointer, because stale lives on the stack and must
    // not be deleted.
    ASSERT_NE(result, &stale);
    const std::unique_ptr<VELUnicodeString> owned(result);
    if (c.expected) {
      EXPECT_EQ(hr, S_OK);
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(*result, c.expected);
    } else {
      EXPECT_EQ(hr, E_INVALIDARG);
      EXPECT_EQ(result, nullptr);
    }
  }
  const VELUnicodeString some("x");
  VELUnicodeString* result = nullptr;
  EXPECT_EQ(VELMakePath(nullptr, &some, &result), E_INVALIDARG);
  EXPECT_EQ(VELMakePath(&some, nullptr, &result), E_INVALIDARG);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(VELMakePath(&some, &some, nullptr), E_INVALIDARG);
}

TEST(VELGetRealPath, ResolvesLexically) {
  std::string current;
  ASSERT_TRUE(velos::CurrentDirectory(current).ok());
  // A current directory that is a drive root already ends in a backslash; adding another would
  // make the expected text wrong.
  const std::string currentPrefix = current.back() == '\\' ? current : current + "\\";
  struct Case {
    std::string path;
    std::string expected;  // empty: no result
  };
  // Going up from the root stays there, so "C:\a\..\.." gives "C:\". Repeated and forward slashes
  // become one backslash, a trailing one is removed, and the drive letter is raised to upper case.
  // An empty path and a server share yield no result.
  const Case cases[] = {
      {"C:\\a\\..\\b", "C:\\b"},
      {"C:\\a\\.\\b\\", "C:\\a\\b"},
      {"C:/a//b", "C:\\a\\b"},
      {"C:\\a\\..\\..", "C:\\"},
      {"c:\\x", "C:\\x"},
      {"C:\\\xC3\xA9t\xC3\xA9\\\xF0\x9F\x98\x80.txt", "C:\\\xC3\xA9t\xC3\xA9\\\xF0\x9F\x98\x80.txt"},
      {"x\\y", currentPrefix + "x\\y"},
      {"", ""},
      {"\\\\server\\share\\f", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const VELUnicodeString path(c.path);
    VELUnicodeString* result = nullptr;
    const HRESULT hr = VELGetRealPath(&path, &result, 0);
    // Takes ownership before the checks, so the string is freed even when an ASSERT leaves the
    // test early.
    const std::unique_ptr<VELUnicodeString> owned(result);
    if (c.expected.empty()) {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_EQ(result, nullptr);
    } else {
      EXPECT_EQ(hr, S_OK);
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(result->ToUtf8(), c.expected);
    }
  }
  VELUnicodeString* result = nullptr;
  EXPECT_EQ(VELGetRealPath(nullptr, &result, 0), E_INVALIDARG);
  EXPECT_EQ(result, nullptr);
}

}  // namespace

namespace {

class VELCreateDirectoryTest : public VELTempDirTest {};

TEST_F(VELCreateDirectoryTest, CreatesOneLevelAndAcceptsAnExistingDirectory) {
  const std::string created = Windows("new");
  EXPECT_EQ(VELCreateDirectory(created.c_str()), 0);
  velos::EntryInfo info;
  ASSERT_TRUE(velos::GetEntryInfo(created, info).ok());
  EXPECT_EQ(info.kind, velos::EntryKind::Directory);
  // An existing directory counts as success, whereas an existing file of that name is a failure,
  // as the next test shows.
  EXPECT_EQ(VELCreateDirectory(created.c_str()), 0);  // already there
  const std::string named = Windows("\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(VELCreateDirectory(named.c_str()), 0);
  EXPECT_TRUE(Exists("\xC3\xA9t\xC3\xA9"));
}

TEST_F(VELCreateDirectoryTest, FailsWithoutTouchingWhatIsThere) {
  WriteFile("file", "content");
  EXPECT_EQ(VELCreateDirectory(Windows("file").c_str()), -1);
  EXPECT_EQ(ReadFile("file"), "content");
  // The parent does not exist, and one call creates a single level, so it must fail without
  // leaving "missing" behind.
  EXPECT_EQ(VELCreateDirectory((Windows() + "\\missing\\child").c_str()), -1);
  EXPECT_FALSE(Exists("missing"));
  EXPECT_EQ(VELCreateDirectory(nullptr), -1);
  EXPECT_EQ(VELCreateDirectory(""), -1);
}

}  // namespace
