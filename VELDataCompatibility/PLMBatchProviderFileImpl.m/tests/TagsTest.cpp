// The tags: every setting tag set and read back with its trace lines, the empty value lists, the
// normalised "File_replace" and "File_ActivateSaveOptions", the variable substitution, the owner-dependent
// alias, the command "ResetAll", the XML form of the mapping, and the tags that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLMBatchProviderFileAdapter.h"
#include "ProviderObjectTestSupport.h"
#include "VELBatchContext.h"

namespace {

using providertest::kStringSettingTags;
using providertest::Strings;
using providertest::TagValue;
using providertest::TraceCapture;
using providertest::Values;
using Lines = std::vector<std::string>;

constexpr const char* kNoContextWarning =
    "WARNING File Provider Batch Context is Null - File_replace tag may not be written correctly";

// A provider bound to a batch of owner 0, so that no tag goes through the alias step or warns about a
// missing context.
class TagsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(_provider.SetBatchContext(&_context), S_OK); }

  int Set(const char* iTag, const VELListValVELUnicodeString& iValues) {
    return _provider.SetParameterValue(iTag, iValues, nullptr);
  }
  std::string Get(const char* iTag) { return TagValue(_provider, iTag); }
  // Everything the tags hold, as they read back.
  std::vector<std::string> Snapshot() {
    std::vector<std::string> all;
    for (const auto& row : kStringSettingTags) all.push_back(Get(row.tag));
    for (const std::string& line : Strings(_provider.GetOutputMappingDir())) all.push_back(line);
    all.push_back(std::to_string(_provider.IsActivateSaveOptions()));
    return all;
  }

  VELBatchContext _context;
  PLMBatchProviderFileAdapter _provider;
};

TEST_F(TagsTest, EverySettingTagIsStoredAndReadBackWithItsTraceLines) {
  TraceCapture trace;
  for (const auto& row : kStringSettingTags) {
    SCOPED_TRACE(row.tag);
    EXPECT_EQ(Set(row.tag, Values({row.set})), 0);
    EXPECT_EQ(trace.Take(),
              Lines{std::string("LOG File:SetParameter <") + row.tag + "> to Value <" + row.readBack + ">"});
    EXPECT_EQ(Strings(_provider.GetParameterValue(row.tag, nullptr)), Lines{row.readBack});
    EXPECT_EQ(trace.Take(), Lines{std::string("LOG File:GetParameterValue for Tag <") + row.tag + "> = <" +
                                  row.readBack + ">"});
  }
}

TEST_F(TagsTest, ATagGivenWithoutValueIsAnUnknownTagAndKeepsItsValue) {
  for (const auto& row : kStringSettingTags) Set(row.tag, Values({row.set}));
  Set("Directory_mapping", Values({"IN=C:\\a OUT=D:\\b RES=1"}));
  const std::vector<std::string> before = Snapshot();
  TraceCapture trace;
  for (const auto& row : kStringSettingTags) {
    SCOPED_TRACE(row.tag);
    EXPECT_EQ(Set(row.tag, Values({})), 0);
    EXPECT_EQ(trace.Take(),
              Lines{std::string("WARNING File: SetParameterValue Unknown tag<") + row.tag + ">"});
  }
  // The mapping has a row of its own for the empty list.
  EXPECT_EQ(Set("Directory_mapping", Values({})), 0);
  EXPECT_EQ(trace.Take(), Lines{"LOG File:SetParameter <Directory_mapping> no Value"});
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(TagsTest, FileReplaceStoresYesOnlyForYOrYesInAnyCase) {
  _context.SetVariable("OVERWRITE", "y");
  _context.MakeCurrent();
  struct Case {
    const char* value;
    const char* stored;
  };
  const Case cases[] = {{"y", "Yes"},
                        {"Y", "Yes"},
                        {"yes", "Yes"},
                        {"YES", "Yes"},
                        {"yEs", "Yes"},
                        {"Yes ", "No"},
                        {" Y", "No"},
                        {"1", "No"},
                        {"No", "No"},
                        {"", "No"},
                        {"true", "No"},
                        {"${OVERWRITE}", "Yes"},
                        {"${UNKNOWN_VARIABLE}", "No"}};
  TraceCapture trace;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("value <") + c.value + ">");
    // Start from the other answer, so that each value is seen to set it.
    Set("File_replace", Values({std::string(c.stored) == "Yes" ? "No" : "Yes"}));
    trace.Take();
    VELListValVELUnicodeString values = Values({c.value});
    EXPECT_EQ(Set("File_replace", values), 0);
    EXPECT_EQ(trace.Take(),
              Lines{std::string("LOG File:SetParameter <File_replace> to Value <") + c.stored + ">"});
    EXPECT_EQ(Get("File_replace"), c.stored);
    EXPECT_EQ(values[1].ToUtf8(), c.value);  // the caller's value is left as it was
  }
}

TEST_F(TagsTest, OnlySaveBackUpDataAndFileReplaceSubstituteVariables) {
  _context.SetVariable("BACKUP", "Yes");
  _context.MakeCurrent();
  struct Case {
    const char* tag;
    const char* value;
    const char* stored;
  };
  const Case cases[] = {
      {"SaveBackUpData", "${BACKUP}", "Yes"},
      {"SaveBackUpData", "${NOT_DEFINED_ANYWHERE}", "${NOT_DEFINED_ANYWHERE}"},
      {"File_replace", "${BACKUP}", "Yes"},
      {"Append_string", "${BACKUP}", "${BACKUP}"},
      {"Default_TargetDir", "${BACKUP}", "${BACKUP}"},
      {"KeepFileTree", "${BACKUP}", "${BACKUP}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.value);
    Set(c.tag, Values({c.value}));
    EXPECT_EQ(Get(c.tag), c.stored);
  }
}

TEST_F(TagsTest, TheSaveOptionsSwitchIsOnForYesOrYAndCannotBeRead) {
  struct Case {
    VELListValVELUnicodeString values;
    unsigned char active;
    const char* traced;
  };
  const Case cases[] = {
      {Values({"YES"}), 1, "YES"}, {Values({"y"}), 1, "Y"},   {Values({"Yes", "No"}), 1, "YES"},
      {Values({}), 0, "NO"},       {Values({"No"}), 0, "NO"}, {Values({"yes please"}), 0, "YES PLEASE"},
      {Values({""}), 0, ""},
  };
  TraceCapture trace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.traced);
    Set("File_ActivateSaveOptions", Values({c.active ? "No" : "Yes"}));
    trace.Take();
    EXPECT_EQ(Set("File_ActivateSaveOptions", c.values), 0);
    EXPECT_EQ(_provider.IsActivateSaveOptions(), c.active);
    EXPECT_EQ(trace.Take(),
              Lines{std::string("LOG File:SetParameter-ActivateSaveOptions (Rename) <") + c.traced + ">"});
  }
}

// The alias of "File_replace" is known only to batches of owner 1, in any letter case.
TEST(TagAliasTest, TheOverwriteAliasIsFileReplaceOnlyForOwnerOne) {
  constexpr int kNoContext = -1;
  struct Case {
    int owner;
    const char* tag;
    const char* stored;
    Lines trace;
  };
  const Lines converted = {"LOG File-VELPLMBatch:setParameter convert a QEX tag in <File_replace>",
                           "LOG File:SetParameter <File_replace> to Value <Yes>"};
  const Case cases[] = {
      {1, "PLMBATCHFILE_OVERWRITEDOCUMENT", "Yes", converted},
      {1, "plmbatchfile_overwritedocument", "Yes", converted},
      {1, "PlmBatchFile_OverwriteDocument", "Yes", converted},
      {1,
       "File_replace",
       "Yes",
       {"LOG File-VELPLMBatch:setParameter intern QZ tag <File_replace>",
        "LOG File:SetParameter <File_replace> to Value <Yes>"}},
      {1,
       "PLMBATCHFILE_OVERWRITEDOCUMENT_",
       "No",
       {"LOG File-VELPLMBatch:setParameter intern QZ tag <PLMBATCHFILE_OVERWRITEDOCUMENT_>",
        "WARNING File: SetParameterValue Unknown tag<PLMBATCHFILE_OVERWRITEDOCUMENT_>"}},
      {0,
       "PLMBATCHFILE_OVERWRITEDOCUMENT",
       "No",
       {"WARNING File: SetParameterValue Unknown tag<PLMBATCHFILE_OVERWRITEDOCUMENT>"}},
      {2,
       "plmbatchfile_overwritedocument",
       "No",
       {"WARNING File: SetParameterValue Unknown tag<plmbatchfile_overwritedocument>"}},
      {kNoContext,
       "PLMBATCHFILE_OVERWRITEDOCUMENT",
       "No",
       {kNoContextWarning, "WARNING File: SetParameterValue Unknown tag<PLMBATCHFILE_OVERWRITEDOCUMENT>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " owner " + std::to_string(c.owner));
    VELBatchContext context;
    PLMBatchProviderFileAdapter provider;
    if (c.owner != kNoContext) {
      context.SetBatchOwner(c.owner);
      provider.SetBatchContext(&context);
    }
    TraceCapture trace;
    EXPECT_EQ(provider.SetParameterValue(c.tag, Values({"YES"}), nullptr), 0);
    EXPECT_EQ(trace.Take(), c.trace);
    EXPECT_EQ(TagValue(provider, "File_replace"), c.stored);
    // Reading knows no alias.
    EXPECT_EQ(provider.GetParameterValue("PLMBATCHFILE_OVERWRITEDOCUMENT", nullptr).Size(), 0);
  }
}

TEST(TagAliasTest, WithoutContextEveryTagWarnsAndIsStillStored) {
  PLMBatchProviderFileAdapter provider;
  TraceCapture trace;
  EXPECT_EQ(provider.SetParameterValue("KeepFileTree", Values({"Yes"}), nullptr), 0);
  EXPECT_EQ(trace.Take(), (Lines{kNoContextWarning, "LOG File:SetParameter <KeepFileTree> to Value <Yes>"}));
  EXPECT_EQ(TagValue(provider, "KeepFileTree"), "Yes");
}

TEST_F(TagsTest, OnlyTheFirstOfSeveralValuesIsStored) {
  Set("Date_Start", Values({"first", "second"}));
  Set("File_replace", Values({"No", "Yes"}));
  Set("Default_TargetDir", Values({"C:\\one", "C:\\two"}));
  EXPECT_EQ(Get("Date_Start"), "first");
  EXPECT_EQ(Get("File_replace"), "No");
  EXPECT_EQ(Strings(_provider.GetParameterValue("Default_TargetDir", nullptr)), Lines{"C:\\one"});
}

TEST_F(TagsTest, OnlyTheExactResetAllResetsWhateverItsValues) {
  struct Case {
    const char* tag;
    VELListValVELUnicodeString values;
    bool resets;
  };
  const Case cases[] = {
      {"ResetAll", Values({}), true},         {"ResetAll", Values({"No"}), true},
      {"ResetAll", Values({"a", "b"}), true}, {"ResetAll_", Values({}), false},
      {"Resetall", Values({}), false},        {"RESETALL", Values({"Yes"}), false},
      {"Reset All", Values({}), false},       {"ResetAllTags", Values({}), false},
  };
  TraceCapture trace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Set("Rename_scope", Values({"Yes"}));
    Set("Directory_mapping", Values({"IN=C:\\a OUT=D:\\b RES=1"}));
    trace.Take();
    EXPECT_EQ(Set(c.tag, c.values), 0);
    EXPECT_EQ(trace.Take(),
              c.resets ? Lines{}
                       : Lines{std::string("WARNING File: SetParameterValue Unknown tag<") + c.tag + ">"});
    EXPECT_EQ(Get("Rename_scope"), c.resets ? "No" : "Yes");
    EXPECT_EQ(_provider.GetOutputMappingDir().Size(), c.resets ? 0 : 1);
  }
}

// The mapping travels XML-encoded: decoded into the member, encoded again when read.
TEST_F(TagsTest, TheMappingIsHeldDecodedAndReadBackEncoded) {
  Set("Directory_mapping",
      Values({"IN=C:\\old1 OUT=D:\\x RES=1", "IN=C:\\old2 OUT=D:\\y RES=1", "IN=C:\\old3 OUT=D:\\z RES=1"}));
  const VELListValVELUnicodeString encoded =
      Values({"IN=C:\\R&amp;D OUT=D:\\&lt;out&gt; RES=&quot;x&quot;", "IN=C:\\plain OUT=D:\\dst RES=y"});
  TraceCapture trace;
  EXPECT_EQ(Set("Directory_mapping", encoded), 0);
  const Lines setTrace = trace.Take();
  ASSERT_FALSE(setTrace.empty());
  EXPECT_EQ(setTrace.back(), "LOG File:SetParameter <Directory_mapping> get 2 Values");

  EXPECT_EQ(Strings(_provider.GetOutputMappingDir()),
            (Lines{"IN=C:\\R&D OUT=D:\\<out> RES=\"x\"", "IN=C:\\plain OUT=D:\\dst RES=y"}));
  EXPECT_EQ(Strings(_provider.GetParameterValue("Directory_mapping", nullptr)), Strings(encoded));
  EXPECT_EQ(trace.Take(), Lines{"LOG File:GetParameterValue for Tag <Directory_mapping> = <IN=C:\\R&amp;D "
                                "OUT=D:\\&lt;out&gt; RES=&quot;x&quot;>"});
  // Reading changed nothing in the member.
  EXPECT_EQ(_provider.GetOutputMappingDir()[1].ToUtf8(), "IN=C:\\R&D OUT=D:\\<out> RES=\"x\"");

  // An empty mapping reads back as an empty list, with neither warning nor log line.
  Set("ResetAll", Values({}));
  trace.Take();
  EXPECT_EQ(_provider.GetParameterValue("Directory_mapping", nullptr).Size(), 0);
  EXPECT_TRUE(trace.Take().empty());
}

// Tags that cannot be read, and tags that are not known: an empty list and a warning; setting them
// changes nothing.
TEST_F(TagsTest, UnreadableAndUnknownTagsGiveAWarningAndChangeNothing) {
  const char* const unreadable[] = {"File_ActivateSaveOptions",
                                    "ResetAll",
                                    "PLMBATCHFILE_OVERWRITEDOCUMENT",
                                    "date_start",
                                    "Default_targetDir",
                                    "KeepFileTree ",
                                    "Nope",
                                    ""};
  TraceCapture trace;
  for (const char* tag : unreadable) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(_provider.GetParameterValue(tag, nullptr).Size(), 0);
    EXPECT_EQ(trace.Take(), Lines{std::string("WARNING File:GetParameterValue Unknown tag<") + tag + ">"});
  }

  const std::vector<std::string> before = Snapshot();
  trace.Take();
  for (const char* tag : {"date_start", "Default_targetDir", "KeepFileTree ", "Nope", ""}) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(Set(tag, Values({"Yes"})), 0);
    EXPECT_EQ(trace.Take(), Lines{std::string("WARNING File: SetParameterValue Unknown tag<") + tag + ">"});
  }
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
