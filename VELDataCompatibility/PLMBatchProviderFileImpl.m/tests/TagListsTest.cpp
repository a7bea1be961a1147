// The lists of tags: the sixteen configurable tags, always the same, and the tags that carry a setting,
// judged from the provider's members, the batch's write mode and the provider the batch names.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PLMBatchProviderFileAdapter.h"
#include "ProviderObjectTestSupport.h"
#include "VELBatchContext.h"

namespace {

using providertest::kStringSettingTags;
using providertest::Strings;
using providertest::TraceCapture;
using providertest::Values;
using Lines = std::vector<std::string>;

const Lines kConfigurableTags = {"Rename_scope",
                                 "Append_string_status",
                                 "Append_string",
                                 "Insert_Mode",
                                 "Insert_string",
                                 "Insert_fromcolumn",
                                 "KeepAtSameLocation",
                                 "Default_TargetDir",
                                 "KeepFileTree",
                                 "Directory_mapping",
                                 "SaveBackUpData",
                                 "File_replace",
                                 "MMLSelection",
                                 "SubDirectorySelection",
                                 "File_Save_nonmodified_Doc",
                                 "File_Rename_nonmodified_Doc"};

TEST(TagListsTest, TheConfigurableTagsAreAlwaysTheSameSixteen) {
  PLMBatchProviderFileAdapter provider;
  TraceCapture trace;
  EXPECT_EQ(Strings(provider.GetListOfTagParameter()), kConfigurableTags);
  EXPECT_EQ(trace.Take(), Lines{"LOG File:GetListOfTagParameter"});

  for (const auto& row : kStringSettingTags) provider.SetParameterValue(row.tag, Values({row.set}), nullptr);
  EXPECT_EQ(Strings(provider.GetListOfTagParameter()), kConfigurableTags);
  provider.SetParameterValue("ResetAll", Values({}), nullptr);
  EXPECT_EQ(Strings(provider.GetListOfTagParameter()), kConfigurableTags);
}

// How the batch sees the provider: no context at all, or a context with a write mode, the name of the
// provider it reads with, and a default mapping directory.
struct Batch {
  bool bound;
  int writeMode;
  const char* providerName;
  const char* defaultDir;
};
constexpr Batch kNoBatch = {false, 0, "", ""};
constexpr Batch kWritingFile = {true, 2, "File", ""};
constexpr Batch kWritingOther = {true, 2, "Other", ""};
constexpr Batch kReadingFile = {true, 0, "File", ""};
constexpr Batch kReadingOther = {true, 0, "Other", ""};

using Settings = std::vector<std::pair<const char*, const char*>>;

// Every tag given a value that counts as a setting, the nine selection tags and the switch included.
Settings AllSet() {
  Settings all;
  for (const auto& row : kStringSettingTags) all.emplace_back(row.tag, row.set);
  all.emplace_back("File_Rename_nonmodified_Doc", "Yes");
  all.emplace_back("File_ActivateSaveOptions", "Yes");
  return all;
}

TEST(TagListsTest, TheValuatedTagsFollowTheMembersTheWriteModeAndTheNamedProvider) {
  struct Case {
    const char* name;
    Batch batch;
    Settings settings;
    Lines expected;
  };
  const Case cases[] = {
      {"a new provider without context",
       kNoBatch,
       {},
       {"KeepAtSameLocation", "KeepFileTree", "Directory_mapping"}},
      {"a writing batch naming File, with a default directory",
       {true, 2, "File", "D:\\Out"},
       {},
       {"KeepAtSameLocation", "KeepFileTree", "Default_TargetDir", "Directory_mapping"}},
      {"every tag set, no context",
       kNoBatch,
       AllSet(),
       {"Rename_scope", "Append_string", "Append_string_status", "Insert_Mode", "Insert_string",
        "Insert_fromcolumn", "KeepAtSameLocation", "KeepFileTree", "Default_TargetDir", "Directory_mapping",
        "SaveBackUpData", "File_replace", "MMLSelection", "SubDirectorySelection",
        "File_Save_nonmodified_Doc", "File_Rename_nonmodified_Doc"}},
      {"a reading batch naming another provider lists only the selection options",
       kReadingOther,
       {{"File_replace", "Yes"}, {"Rename_scope", "Yes"}, {"MMLSelection", "Yes"}},
       {"MMLSelection"}},
      {"a reading batch naming File", kReadingFile, AllSet(), {"MMLSelection", "SubDirectorySelection"}},
      {"a reading batch with nothing set", kReadingFile, {}, {}},
      {"a writing batch naming another provider",
       kWritingOther,
       {{"Directory_mapping", "IN=C:\\a OUT=D:\\b RES=1"},
        {"MMLSelection", "Yes"},
        {"SubDirectorySelection", "Yes"},
        {"File_replace", "Yes"}},
       {"KeepAtSameLocation", "KeepFileTree", "File_replace"}},
      {"the batch's provider name is compared exactly",
       {true, 2, "file", ""},
       {{"MMLSelection", "Yes"}},
       {"KeepAtSameLocation", "KeepFileTree"}},
      {"a write mode other than 0 follows the writing rules",
       {true, 1, "File", ""},
       {},
       {"KeepAtSameLocation", "KeepFileTree", "Directory_mapping"}},
      {"renaming on with its details at their initial values",
       kWritingFile,
       {{"Rename_scope", "Yes"}},
       {"Rename_scope", "Append_string_status", "KeepAtSameLocation", "KeepFileTree", "Directory_mapping"}},
      {"renaming off hides the details",
       kWritingFile,
       {{"Append_string", "_v2"}, {"Insert_Mode", "Insert"}},
       {"KeepAtSameLocation", "KeepFileTree", "Directory_mapping"}},
      {"renaming is off only for exactly No",
       kWritingFile,
       {{"Rename_scope", "no"}, {"Append_string_status", ""}},
       {"Rename_scope", "KeepAtSameLocation", "KeepFileTree", "Directory_mapping"}},
      {"an empty value is no setting, No is one",
       kWritingFile,
       {{"KeepFileTree", ""}, {"KeepAtSameLocation", "No"}, {"Default_TargetDir", ""}},
       {"KeepAtSameLocation", "Directory_mapping"}},
      {"a member differs from No only when Compare finds no match",
       kWritingFile,
       {{"SaveBackUpData", "no"},
        {"MMLSelection", "No"},
        {"File_Save_nonmodified_Doc", "No "},
        {"File_Rename_nonmodified_Doc", "No"}},
       {"KeepAtSameLocation", "KeepFileTree", "Directory_mapping", "SaveBackUpData",
        "File_Save_nonmodified_Doc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VELBatchContext context;
    context.SetWriteMode(c.batch.writeMode);
    context.SetPLMBatchProviderName(c.batch.providerName);
    context.SetMappingDirectory("\\ DEFAULT \\", c.batch.defaultDir);
    PLMBatchProviderFileAdapter provider;
    if (c.batch.bound) provider.SetBatchContext(&context);
    for (const auto& [tag, value] : c.settings) provider.SetParameterValue(tag, Values({value}), nullptr);

    TraceCapture trace;
    EXPECT_EQ(Strings(provider.GetListOfValuatedTags()), c.expected);
    EXPECT_EQ(trace.Take(), Lines{"LOG File:GetListOfValuatedTags"});
  }
}

}  // namespace
