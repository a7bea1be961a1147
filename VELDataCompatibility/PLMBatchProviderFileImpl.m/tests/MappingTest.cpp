// The directory mapping: lines built and split, the list as the host hands it over, the lookup of a
// document's receiving directory (last line first, exact directories only, creation with "KeepFileTree")
// and the level-by-level creation of a target on real folders through the drive map.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "OutputSideTestSupport.h"
#include "PLMBatchProviderFileTestAccess.h"
#include "VELOS.h"
#include "VELTempDirTest.h"

namespace {

using outputside::HasLine;
using outputside::ProviderHolder;
using outputside::SetTag;
using outputside::TraceCapture;
using velos::testing::Op;
using Access = PLMBatchProviderFileAdapterTestAccess;

VELUnicodeString U(const std::string& iText) {
  return VELUnicodeString(std::string_view(iText));
}

void SetMapping(PLMBatchProviderFileAdapter& ioProvider, const std::vector<std::string>& iLines) {
  VELListValVELUnicodeString lines;
  for (const std::string& line : iLines) lines.Append(U(line));
  ioProvider.SetOutputMappingDir(lines);
}

std::string Lookup(PLMBatchProviderFileAdapter& ioProvider, const std::string& iPath) {
  return Access::GetAndCreateTargetDir(ioProvider, U(iPath)).ToUtf8();
}

TEST(MappingLine, BuildsAndSplitsBack) {
  ProviderHolder provider;
  const VELUnicodeString line = provider->BuildMappingDirInfo("C:\\src", "D:\\dst", "x");
  EXPECT_EQ(line, "IN=C:\\src OUT=D:\\dst RES=x");

  TraceCapture trace;
  VELUnicodeString in, out, res;
  provider->SplitMappingDirInfo(line, in, out, res);
  EXPECT_EQ(in, "C:\\src");
  EXPECT_EQ(out, "D:\\dst");
  EXPECT_EQ(res, "x");
  EXPECT_EQ(trace.Take(), (std::vector<std::string>{"ENTER Split Line<IN=C:\\src OUT=D:\\dst RES=x>",
                                                    "LEAVE Split OK Line<IN=C:\\src OUT=D:\\dst RES=x>"}));

  // Blanks inside the values belong to the values.
  provider->SplitMappingDirInfo(provider->BuildMappingDirInfo("C:\\my src", "D:\\my dst", "a b"), in, out,
                                res);
  EXPECT_EQ(in, "C:\\my src");
  EXPECT_EQ(out, "D:\\my dst");
  EXPECT_EQ(res, "a b");
}

struct SplitCase {
  const char* line;
  const char* in;
  const char* out;
  const char* res;
  bool wellFormed;
};

// Lines that lack a value or a separator, or hold the separators in the other order, still give three
// values; a line is traced as badly formed whenever its OUT or RES value comes out empty.
const SplitCase kOddLines[] = {
    {"IN=C:\\src OUT=D:\\dst RES=", "C:\\src", "D:\\dst", "", false},
    {"IN=C:\\src OUT= RES=x", "C:\\src", "", "x", false},
    {"IN=C:\\src OUT=D:\\dst", "C:\\src", "D:\\dst", "", false},
    {"IN=C:\\src RES=x", "C:\\src", "", "x", false},
    {"IN=C:\\src", "C:\\src", "", "", false},
    {"", "", "", "", false},
    {"IN", "", "", "", false},
    {"IN= OUT=D:\\dst RES=x", "", "D:\\dst", "x", true},
    {"IN=C:\\src RES=x OUT=D:\\dst", "C:\\src", "D:\\dst", "x", true},
};

TEST(MappingLine, OddLinesStillGiveThreeValues) {
  ProviderHolder provider;
  TraceCapture trace;
  for (const SplitCase& split : kOddLines) {
    VELUnicodeString in("old"), out("old"), res("old");
    provider->SplitMappingDirInfo(split.line, in, out, res);
    EXPECT_EQ(in.ToUtf8(), split.in) << split.line;
    EXPECT_EQ(out.ToUtf8(), split.out) << split.line;
    EXPECT_EQ(res.ToUtf8(), split.res) << split.line;
    const std::string verdict = split.wellFormed ? "LEAVE Split OK Line<" : "ERROR Split KO Line<";
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{std::string("ENTER Split Line<") + split.line + ">",
                                                      verdict + split.line + ">"}));
  }
}

TEST(MappingList, IsDecodedAndTracedWithItsOneBasedIndex) {
  ProviderHolder provider;
  SetTag(*provider, "Default_TargetDir", "D:\\default");
  // The default target directory is handed out whether or not a mapping is set.
  EXPECT_EQ(provider->GetOutputTargetDir(), "D:\\default");

  TraceCapture trace;
  SetMapping(*provider, {"IN=C:\\R&amp;D OUT=D:\\a RES=x", "IN=C:\\b OUT=D:\\b RES=y"});
  EXPECT_EQ(trace.Take(),
            (std::vector<std::string>{"LOG File:SetOutputMappingDir [1] = <IN=C:\\R&D OUT=D:\\a RES=x>",
                                      "LOG File:SetOutputMappingDir [2] = <IN=C:\\b OUT=D:\\b RES=y>"}));

  VELListValVELUnicodeString& mapping = provider->GetOutputMappingDir();
  ASSERT_EQ(mapping.Size(), 2);
  EXPECT_EQ(mapping[1], "IN=C:\\R&D OUT=D:\\a RES=x");
  // Through the tag the lines travel encoded; the member holds them plain.
  const VELListValVELUnicodeString tagged = provider->GetParameterValue("Directory_mapping", nullptr);
  ASSERT_EQ(tagged.Size(), 2);
  EXPECT_EQ(tagged[1], "IN=C:\\R&amp;D OUT=D:\\a RES=x");

  // The caller may change the list in place; the lookup sees it.
  mapping[2] = "IN=C:\\b OUT=D:\\changed RES=y";
  EXPECT_EQ(Lookup(*provider, "C:\\b\\a.txt"), "D:\\changed");

  // The mapping handed back to itself is kept.
  provider->SetOutputMappingDir(provider->GetOutputMappingDir());
  EXPECT_EQ(provider->GetOutputMappingDir().Size(), 2);

  // A new list replaces the old one whole; an empty one empties the mapping.
  SetMapping(*provider, {"IN=C:\\c OUT=D:\\c RES=z"});
  EXPECT_EQ(provider->GetOutputMappingDir().Size(), 1);
  SetMapping(*provider, {});
  EXPECT_EQ(provider->GetOutputMappingDir().Size(), 0);
  EXPECT_EQ(provider->GetOutputTargetDir(), "D:\\default");
}

struct LookupCase {
  const char* label;
  std::vector<std::string> lines;
  const char* path;
  const char* expected;
};

const LookupCase kLookups[] = {
    {"one line", {"IN=C:\\src OUT=D:\\dst RES=x"}, "C:\\src\\a.txt", "D:\\dst"},
    {"the last matching line wins",
     {"IN=C:\\src OUT=D:\\one RES=x", "IN=C:\\other OUT=D:\\other RES=x", "IN=C:\\src OUT=D:\\two RES=x"},
     "C:\\src\\a.txt",
     "D:\\two"},
    {"a badly formed line still matches", {"IN=C:\\src OUT=D:\\dst RES="}, "C:\\src\\a.txt", "D:\\dst"},
    {"no parent directory match", {"IN=C:\\src OUT=D:\\dst RES=x"}, "C:\\src\\sub\\a.txt", ""},
    {"only the exact directory",
     {"IN=C:\\src OUT=D:\\dst RES=x", "IN=C:\\src\\sub OUT=D:\\sub RES=x"},
     "C:\\src\\sub\\a.txt",
     "D:\\sub"},
    {"trailing backslash misses", {"IN=C:\\src\\ OUT=D:\\dst RES=x"}, "C:\\src\\a.txt", ""},
    {"other case misses", {"IN=c:\\src OUT=D:\\dst RES=x"}, "C:\\src\\a.txt", ""},
    {"no line for the directory", {"IN=C:\\other OUT=D:\\dst RES=x"}, "C:\\src\\a.txt", ""},
    {"empty mapping", {}, "C:\\src\\a.txt", ""},
    {"empty path", {"IN= OUT=D:\\dst RES=x"}, "", ""},
};

TEST(MappingLookup, FindsTheReceivingDirectoryOfADocument) {
  for (const LookupCase& lookup : kLookups) {
    ProviderHolder provider;
    SetMapping(*provider, lookup.lines);
    EXPECT_EQ(Lookup(*provider, lookup.path), lookup.expected) << lookup.label;
  }
}

TEST(MappingLookup, TracesItsAnswer) {
  ProviderHolder provider;
  TraceCapture trace;
  EXPECT_EQ(Lookup(*provider, ""), "");
  EXPECT_EQ(trace.Take(), (std::vector<std::string>{"ENTER File:getAndCreateTargetDir for <>"}));

  EXPECT_EQ(Lookup(*provider, "C:\\src\\a.txt"), "");
  EXPECT_EQ(trace.Take(), (std::vector<std::string>{"ENTER File:getAndCreateTargetDir for <C:\\src\\a.txt>",
                                                    "LEAVE File:getAndCreateTargetDir no Mapping defined"}));

  SetMapping(*provider, {"IN=C:\\src OUT=D:\\dst RES=x", "IN=C:\\x OUT=D:\\x RES=x"});
  trace.Take();
  EXPECT_EQ(Lookup(*provider, "C:\\src\\a.txt"), "D:\\dst");
  const std::vector<std::string> lines = trace.Take();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "ENTER File:getAndCreateTargetDir for <C:\\src\\a.txt>");
  EXPECT_TRUE(HasLine(lines, "ENTER Split Line<IN=C:\\x OUT=D:\\x RES=x>"));
  EXPECT_EQ(lines.back(), "LEAVE File:getAndCreateTargetDir -> <D:\\dst>");

  EXPECT_EQ(Lookup(*provider, "C:\\none\\a.txt"), "");
  EXPECT_EQ(trace.Take().back(), "LEAVE File:getAndCreateTargetDir no Mapping defined");
}

class MappingOnDisk : public VELTempDirTest {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    velos::testing::ClearFaults();
    WriteFile("src/a.txt", "a");
    WriteFile("blocker", "a file where a directory would go");
  }
  void TearDown() override {
    velos::testing::ClearFaults();
    velos::ResetDriveMap();
    VELTempDirTest::TearDown();
  }
  std::string Line(const std::string& iOut) { return "IN=" + Windows("src") + " OUT=" + iOut + " RES=x"; }
};

TEST_F(MappingOnDisk, WithoutKeepFileTreeNothingIsCreated) {
  ProviderHolder provider;
  SetMapping(*provider, {Line(Windows("out/A"))});
  EXPECT_EQ(Lookup(*provider, Windows("src/a.txt")), Windows("out/A"));
  EXPECT_FALSE(Exists("out"));
}

TEST_F(MappingOnDisk, KeepFileTreeCreatesTheTargetOrFallsBackToAnEarlierLine) {
  ProviderHolder provider;
  SetTag(*provider, "KeepFileTree", "Yes");
  // The last line's target lies under a file and cannot be created; the earlier one can.
  SetMapping(*provider, {Line(Windows("out/A/B")), Line(Windows("blocker/A"))});
  EXPECT_EQ(Lookup(*provider, Windows("src/a.txt")), Windows("out/A/B"));
  EXPECT_TRUE(Exists("out/A/B"));

  SetMapping(*provider, {Line(Windows("blocker/A")), Line(Windows("blocker/B"))});
  TraceCapture trace;
  EXPECT_EQ(Lookup(*provider, Windows("src/a.txt")), "");
  EXPECT_EQ(trace.Take().back(), "LEAVE File:getAndCreateTargetDir no Mapping defined");
}

TEST_F(MappingOnDisk, AnExistingLevelThatMayNotBeWrittenIsOneThatCouldNotBeMade) {
#if defined(_WIN32)
  GTEST_SKIP() << "a folder's read-only attribute does not stop files from being added to it";
#endif
  // The last line's folder is there but may not be written into (no owner write bit, for root too): it
  // gives way to the earlier line, as a level that cannot be made does.
  std::filesystem::create_directories(Native("out/locked"));
  std::filesystem::permissions(Native("out/locked"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  ProviderHolder provider;
  SetTag(*provider, "KeepFileTree", "Yes");
  SetMapping(*provider, {Line(Windows("out/open")), Line(Windows("out/locked"))});
  EXPECT_EQ(Lookup(*provider, Windows("src/a.txt")), Windows("out/open"));
  EXPECT_EQ(Access::CreateDirectoryRecursive(*provider, U(Windows("out/locked"))), 0);
  std::filesystem::permissions(Native("out/locked"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

TEST_F(MappingOnDisk, CreatesLevelByLevelBelowTheFirstTwoParts) {
#if defined(_WIN32)
  GTEST_SKIP() << "counts the levels below a drive the test maps; Windows maps none";
#endif
  ASSERT_TRUE(velos::MapDrive('E', Native("drive")).ok());
  WriteFile("drive/Out/keep", "");
  ProviderHolder provider;

  velos::testing::ClearFaults();
  EXPECT_EQ(Access::CreateDirectoryRecursive(*provider, "E:\\Out\\A\\B"), 1);
  EXPECT_TRUE(Exists("drive/Out/A/B"));
  EXPECT_EQ(velos::testing::CallCount(Op::MakeDir), 2);  // E:\Out\A, then E:\Out\A\B

  // Existing levels are only looked at.
  velos::testing::ClearFaults();
  EXPECT_EQ(Access::CreateDirectoryRecursive(*provider, "E:\\Out\\A\\B\\C"), 1);
  EXPECT_TRUE(Exists("drive/Out/A/B/C"));
  EXPECT_EQ(velos::testing::CallCount(Op::MakeDir), 1);

  // The first two parts are taken to exist: nothing is looked at or created.
  velos::testing::ClearFaults();
  EXPECT_EQ(Access::CreateDirectoryRecursive(*provider, "E:\\Missing"), 1);
  EXPECT_EQ(Access::CreateDirectoryRecursive(*provider, "E:"), 1);
  EXPECT_EQ(velos::testing::CallCount(Op::Stat), 0);
  EXPECT_EQ(velos::testing::CallCount(Op::MakeDir), 0);
  EXPECT_FALSE(Exists("drive/Missing"));

  EXPECT_EQ(Access::CreateDirectoryRecursive(*provider, ""), 0);
}

TEST_F(MappingOnDisk, RootRelativePathsAreCreatedWhereTheyPoint) {
  // "\tmp\...\rel\A" without its drive: created on the current drive's root, not below the current directory.
  const std::string windows = Windows("rel/A");
#if defined(_WIN32)
  // The current drive is the folder's own only when the current directory is on it.
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(Native());
  struct Restore {
    std::filesystem::path path;
    ~Restore() { std::filesystem::current_path(path); }
  } restore{saved};
#endif
  const std::string rootRelative = windows.substr(windows.find('\\'));
  ProviderHolder provider;
  EXPECT_EQ(Access::CreateDirectoryRecursive(*provider, U(rootRelative)), 1);
  EXPECT_TRUE(Exists("rel/A"));
}

TEST_F(MappingOnDisk, AFailedLevelDoesNotStopTheLaterOnes) {
#if defined(_WIN32)
  GTEST_SKIP() << "counts the levels below a drive the test maps; Windows maps none";
#endif
  ASSERT_TRUE(velos::MapDrive('E', Native("drive")).ok());
  WriteFile("drive/Out/A/keep", "");
  ProviderHolder provider;

  // A failed creation: the later levels are still tried, and the answer is that of the last one.
  velos::testing::ClearFaults();
  velos::testing::FailNth(Op::MakeDir, 1, EACCES);
  EXPECT_EQ(Access::CreateDirectoryRecursive(*provider, "E:\\Out\\A\\B\\C"), 0);
  EXPECT_EQ(velos::testing::CallCount(Op::MakeDir), 2);
  EXPECT_FALSE(Exists("drive/Out/A/B"));

  // The look at E:\Out\A fails, so A is created again; that creation fails too, and B is still created:
  // the last creation decides.
  velos::testing::ClearFaults();
  velos::testing::FailNth(Op::Stat, 1, EIO);
  velos::testing::FailNth(Op::MakeDir, 1, EACCES);
  EXPECT_EQ(Access::CreateDirectoryRecursive(*provider, "E:\\Out\\A\\B"), 1);
  EXPECT_TRUE(Exists("drive/Out/A/B"));
}

}  // namespace
