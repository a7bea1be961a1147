// Case mapping, local time, the environment and loading a real shared library.
#include <stdlib.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "VELOS.h"
#include "VELTempDirTest.h"
#if defined(_WIN32)
#include "VELOSWin32TestSupport.h"
#endif

namespace {

// ICU's full mappings on Linux; on Windows the system's, which map one code unit to one (so "ß" stays) and
// fold to what Windows compares equal when it ignores case.
TEST(VELOSText, UpperCasesAndFoldsWithTheSystemsUnicodeMappings) {
  const struct {
    std::u16string text, upper, folded;
  } cases[] = {
    {u"", u"", u""},
    {u"abc.Model", u"ABC.MODEL", u"abc.model"},
#if defined(_WIN32)
    {u"straße", u"STRAßE", u"straße"},
#else
    {u"straße", u"STRASSE", u"strasse"},  // one letter becomes two
#endif
    {u"é", u"É", u"é"},
    {u"ǆemal", u"ǄEMAL", u"ǆemal"},
    {u"ΣΑΣ σας", u"ΣΑΣ ΣΑΣ", u"σασ σασ"},
    {u"\u212A", u"\u212A", u"k"},                                                    // Kelvin sign folds to k
    {u"\U0001D400x\U00010428", u"\U0001D400X\U00010400", u"\U0001D400x\U00010428"},  // outside the BMP
    {u"\xD800z\xDC00", u"\xD800Z\xDC00", u"\xD800z\xDC00"},  // lone surrogates pass through
  };
  for (const auto& c : cases) {
    EXPECT_EQ(velos::ToUpper(c.text), c.upper);
    EXPECT_EQ(velos::FoldCase(c.text), c.folded);
  }
#if defined(_WIN32)
  const std::u16string longText(100000, u'ä');
  EXPECT_EQ(velos::ToUpper(longText), std::u16string(100000, u'Ä'));
#else
  const std::u16string longText(100000, u'ß');
  EXPECT_EQ(velos::ToUpper(longText), std::u16string(200000, u'S'));
#endif
}

#if defined(_WIN32)
// A Windows process cannot choose its time zone: local time is the system's, as the system's own clock
// shows it.
TEST(VELOSTime, LocalTimeIsTheSystemsLocalTime) {
  SYSTEMTIME before{}, after{};
  ::GetLocalTime(&before);
  const std::tm tm = velos::LocalTime(velos::Now());
  ::GetLocalTime(&after);
  EXPECT_TRUE(tm.tm_year + 1900 == before.wYear || tm.tm_year + 1900 == after.wYear);
  EXPECT_TRUE(tm.tm_yday >= 0 && tm.tm_yday <= 365);
  EXPECT_TRUE(tm.tm_mday == before.wDay || tm.tm_mday == after.wDay);
  EXPECT_TRUE(tm.tm_hour == before.wHour || tm.tm_hour == after.wHour);
  EXPECT_TRUE(tm.tm_min == before.wMinute || tm.tm_min == after.wMinute);

  // The day before the epoch, wherever the zone is: 1969-12-30 or 31.
  const std::tm past = velos::LocalTime(-86400);
  EXPECT_EQ(past.tm_year + 1900, 1969);
  EXPECT_EQ(past.tm_mon, 11);
  EXPECT_TRUE(past.tm_mday == 30 || past.tm_mday == 31);
  EXPECT_TRUE(past.tm_yday == 363 || past.tm_yday == 364);
  EXPECT_EQ(velos::LocalTime(INT64_MAX).tm_year, 0) << "beyond what the system represents";
#else
TEST(VELOSTime, LocalTimeFollowsTheTimeZone) {
  const char* saved = ::getenv("TZ");
  const std::string restore = saved ? saved : "";
  const struct {
    const char* zone;
    std::int64_t seconds;
    int year, month, day, hour;
  } cases[] = {
      {"UTC0", 0, 1970, 0, 1, 0},
      {"EST5", 0, 1969, 11, 31, 19},
      {"UTC0", 1000000000, 2001, 8, 9, 1},
      {"UTC0", -86400, 1969, 11, 31, 0},
  };
  for (const auto& c : cases) {
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    const std::tm tm = velos::LocalTime(c.seconds);
    EXPECT_EQ(tm.tm_year + 1900, c.year) << c.zone << " " << c.seconds;
    EXPECT_EQ(tm.tm_mon, c.month);
    EXPECT_EQ(tm.tm_mday, c.day);
    EXPECT_EQ(tm.tm_hour, c.hour);
  }
  saved ? ::setenv("TZ", restore.c_str(), 1) : ::unsetenv("TZ");
  ::tzset();
#endif

  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  EXPECT_LE(std::abs(velos::Now() - now), 2);
}

TEST(VELOSEnvironment, ReadsSetVariablesOnly) {
#if defined(_WIN32)
  ::SetEnvironmentVariableW(L"VELOS_TEST_VARIABLE", L"a value");
  ::SetEnvironmentVariableW(L"VELOS_TEST_EMPTY", L"");
  ::SetEnvironmentVariableW(L"VELOS_TEST_UNSET", nullptr);
#else
  ::setenv("VELOS_TEST_VARIABLE", "a value", 1);
  ::setenv("VELOS_TEST_EMPTY", "", 1);
  ::unsetenv("VELOS_TEST_UNSET");
#endif
  std::string value = "untouched";
  EXPECT_TRUE(velos::GetEnvironmentVariable("VELOS_TEST_VARIABLE", value));
  EXPECT_EQ(value, "a value");
  EXPECT_TRUE(velos::GetEnvironmentVariable("VELOS_TEST_EMPTY", value));
  EXPECT_EQ(value, "");
  value = "untouched";
  for (const std::string name : {"VELOS_TEST_UNSET", "", "VELOS_TEST_VARIABLE=a", "VELOS\0x"}) {
    EXPECT_FALSE(velos::GetEnvironmentVariable(name, value)) << name;
  }
  EXPECT_EQ(value, "untouched");
}

class VELOSModules : public VELTempDirTest {};

TEST_F(VELOSModules, LoadsALibraryAndFindsItsSymbols) {
  void* handle = nullptr;
  const velos::Status status = velos::LoadLibrary(VELOS_TEST_MODULE, handle);
  ASSERT_TRUE(status.ok()) << status.message;
  ASSERT_NE(handle, nullptr);
  void* symbol = velos::FindSymbol(handle, "VELOSTestModuleAnswer");
  ASSERT_NE(symbol, nullptr);
  int (*answer)() = nullptr;
  static_assert(sizeof answer == sizeof symbol);
  std::memcpy(&answer, &symbol, sizeof answer);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(velos::FindSymbol(handle, "NoSuchSymbol"), nullptr);
  EXPECT_EQ(velos::FindSymbol(nullptr, "VELOSTestModuleAnswer"), nullptr);
}

TEST_F(VELOSModules, RefusesWhatIsNotALibrary) {
  WriteFile("notalib.so", "plain text");
  const std::pair<std::string, int> cases[] = {
      {"", EINVAL},
      {Native("missing.so"), ENOENT},
      {Native("notalib.so"), ENOEXEC},
      {std::string("a\0b", 3), EINVAL},
  };
  for (const auto& [path, code] : cases) {
    void* handle = &handle;
    const velos::Status status = velos::LoadLibrary(path, handle);
    EXPECT_EQ(status.code, code) << path << ": " << status.message;
    EXPECT_FALSE(status.message.empty());
    EXPECT_EQ(handle, nullptr);
  }
}

TEST(VELOSProcess, ExecutablePathNamesThisProgram) {
  std::string path;
  ASSERT_TRUE(velos::ExecutablePath(path).ok());
#if defined(_WIN32)
  EXPECT_EQ(path.substr(path.rfind('\\') + 1), "VELOSTests.exe");
#else
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "VELOSTests");
#endif
}

}  // namespace
