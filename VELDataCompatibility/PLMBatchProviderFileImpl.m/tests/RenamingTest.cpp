// The renaming rules: append, then insert or substitute at a column of the stem, the extension part always
// put back; the stem of a name that repeats its extension, columns below 1 and columns far past the name.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "OutputSideTestSupport.h"
#include "PLMBatchProviderFileTestAccess.h"

namespace {

using outputside::ProviderHolder;
using outputside::SetTag;
using outputside::TraceCapture;

// One setting of the renaming tags; a null value leaves the tag at its initial value.
struct Rules {
  // The order of the fields matters, as the tables fill them by position: {"Yes", "Yes", "_V2"}
  // sets the scope and the append rule and leaves the three insert fields null.
  const char* scope = nullptr;
  const char* appendStatus = nullptr;
  const char* appendString = nullptr;
  const char* mode = nullptr;
  const char* insertString = nullptr;
  // Kept as text, as the tag itself is, so that the cases can also give an empty column, "-3" or
  // "abc".
  const char* column = nullptr;
};

void Apply(PLMBatchProviderFileAdapter& ioProvider, const Rules& iRules) {
  const std::pair<const char*, const char*> tags[] = {
      {"Rename_scope", iRules.scope},         {"Append_string_status", iRules.appendStatus},
      {"Append_string", iRules.appendString}, {"Insert_Mode", iRules.mode},
      {"Insert_string", iRules.insertString}, {"Insert_fromcolumn", iRules.column},
  };
  for (const auto& [tag, value] : tags) {
    // A null skips the tag altogether. On a provider that has been used before, the tag therefore
    // keeps its previous value rather than going back to the initial one.
    if (value != nullptr) SetTag(ioProvider, tag, value);
  }
}

// Works on the tags as they stand and changes none of them. The result is UTF-8, so its size()
// counts bytes, which equals characters for plain ASCII names only.
std::string NewName(PLMBatchProviderFileAdapter& ioProvider, const std::string& iName) {
  return PLMBatchProviderFileAdapterTestAccess::GetNewName(ioProvider,
                                                           VELUnicodeString(std::string_view(iName)))
      .ToUtf8();
}

// Expected names follow from the column. Column 12 needs 11 characters before the insertion and
// the stem has 9, so two underscores are added: PUMP_BODY__X. Substitute at 5 keeps the first 4
// characters, adds X and drops the rest of the stem: PUMPX. Appending comes first, so after "_V2"
// the stem has 12 characters and column 13 is its end.
struct RenameCase {
  // Also the source of the test's name, so labels have to stay distinct after that conversion.
  const char* label;
  Rules rules;
  const char* name;
  const char* expected;
};

// PUMP_BODY.model: stem PUMP_BODY (9 characters), extension part .model; insert string X.
const RenameCase kCases[] = {
    // The examples of the rules.
    {"scope No", {"No", "Yes", "_V2", "Insert", "X", "1"}, "PUMP_BODY.model", "PUMP_BODY.model"},
    {"append", {"Yes", "Yes", "_V2"}, "PUMP_BODY.model", "PUMP_BODY_V2.model"},
    {"insert at 1", {"Yes", nullptr, nullptr, "Insert", "X", "1"}, "PUMP_BODY.model", "XPUMP_BODY.model"},
    {"insert at 5", {"Yes", nullptr, nullptr, "Insert", "X", "5"}, "PUMP_BODY.model", "PUMPX_BODY.model"},
    {"insert at L+1", {"Yes", nullptr, nullptr, "Insert", "X", "10"}, "PUMP_BODY.model", "PUMP_BODYX.model"},
    {"insert past the stem",
     {"Yes", nullptr, nullptr, "Insert", "X", "12"},
     "PUMP_BODY.model",
     "PUMP_BODY__X.model"},
    {"substitute past the stem",
     {"Yes", nullptr, nullptr, "Substitute", "X", "12"},
     "PUMP_BODY.model",
     "PUMP_BODY__X.model"},
    {"substitute at 5", {"Yes", nullptr, nullptr, "Substitute", "X", "5"}, "PUMP_BODY.model", "PUMPX.model"},
    {"substitute at 1", {"Yes", nullptr, nullptr, "Substitute", "X", "1"}, "PUMP_BODY.model", "X.model"},
    {"append then insert",
     {"ifExist", "Yes", "_V2", "Insert", "X", "13"},
     "PUMP_BODY.model",
     "PUMP_BODY_V2X.model"},
    // Values that switch nothing on.
    {"initial tags", {}, "PUMP_BODY.model", "PUMP_BODY.model"},
    {"scope in other case", {"yes", "Yes", "_V2"}, "PUMP_BODY.model", "PUMP_BODY.model"},
    {"scope with a blank", {"Yes ", "Yes", "_V2"}, "PUMP_BODY.model", "PUMP_BODY.model"},
    {"scope Yes, no rule", {"Yes", "yes", "_V2", "insert", "X", "1"}, "PUMP_BODY.model", "PUMP_BODY.model"},
    {"append of nothing", {"Yes", "Yes", ""}, "PUMP_BODY.model", "PUMP_BODY.model"},
    {"substitute at L+1",
     {"Yes", nullptr, nullptr, "Substitute", "X", "10"},
     "PUMP_BODY.model",
     "PUMP_BODYX.model"},
    {"insert at L", {"Yes", nullptr, nullptr, "Insert", "X", "9"}, "PUMP_BODY.model", "PUMP_BODXY.model"},
    {"empty insert string still pads",
     {"Yes", nullptr, nullptr, "Insert", "", "12"},
     "PUMP_BODY.model",
     "PUMP_BODY__.model"},
    {"substitute of nothing",
     {"Yes", nullptr, nullptr, "Substitute", "", "5"},
     "PUMP_BODY.model",
     "PUMP.model"},
    // A name without an extension gets the extension part ".".
    {"no extension, append", {"Yes", "Yes", "_V2"}, "README", "README_V2."},
    {"no extension, insert", {"Yes", nullptr, nullptr, "Insert", "X", "1"}, "README", "XREADME."},
    {"no extension, no rule", {"Yes"}, "README", "README"},
    {"trailing dot", {"Yes", "Yes", "_V2"}, "README.", "README_V2."},
    // The stem is everything before the final extension part: text of the stem that looks like the
    // extension stays where it is.
    {"repeated extension, append", {"Yes", "Yes", "_V2"}, "PUMP.model.old.model", "PUMP.model.old_V2.model"},
    {"repeated extension, substitute",
     {"Yes", nullptr, nullptr, "Substitute", "X", "11"},
     "PUMP.model.old.model",
     "PUMP.modelX.model"},
    {"repeated extension, insert past",
     {"Yes", nullptr, nullptr, "Insert", "X", "16"},
     "PUMP.model.old.model",
     "PUMP.model.old_X.model"},
    {"extension text inside the stem", {"Yes", "Yes", "_V2"}, "x.model_old.model", "x.model_old_V2.model"},
    // A column below 1 counts as 1.
    {"column empty, insert",
     {"Yes", nullptr, nullptr, "Insert", "X", ""},
     "PUMP_BODY.model",
     "XPUMP_BODY.model"},
    {"column 0, insert",
     {"Yes", nullptr, nullptr, "Insert", "X", "0"},
     "PUMP_BODY.model",
     "XPUMP_BODY.model"},
    {"column -3, insert",
     {"Yes", nullptr, nullptr, "Insert", "X", "-3"},
     "PUMP_BODY.model",
     "XPUMP_BODY.model"},
    {"column not a number, insert",
     {"Yes", nullptr, nullptr, "Insert", "X", "abc"},
     "PUMP_BODY.model",
     "XPUMP_BODY.model"},
    {"column 0, substitute", {"Yes", nullptr, nullptr, "Substitute", "X", "0"}, "PUMP_BODY.model", "X.model"},
    {"column -3, substitute",
     {"Yes", nullptr, nullptr, "Substitute", "X", "-3"},
     "PUMP_BODY.model",
     "X.model"},
    {"column empty, substitute",
     {"Yes", nullptr, nullptr, "Substitute", "X", ""},
     "PUMP_BODY.model",
     "X.model"},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of RenameCase.
// Without it a failing case would be shown as raw bytes instead of its label.
void PrintTo(const RenameCase& iCase, std::ostream* oStream) {
  *oStream << iCase.label;
}

class RenamingTable : public ::testing::TestWithParam<RenameCase> {};

TEST_P(RenamingTable, GivesTheNewName) {
  const RenameCase& renameCase = GetParam();
  // A new provider for each case, which is what makes a null rule mean the tag's initial value.
  ProviderHolder provider;
  Apply(*provider, renameCase.rules);
  EXPECT_EQ(NewName(*provider, renameCase.name), renameCase.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, RenamingTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RenameCase>& iInfo) {
                           // gtest accepts only letters, digits and underscores in a parameter's
                           // name and rejects duplicates, while the labels contain blanks, commas
                           // and signs.
                           return outputside::TestNameOf(iInfo.param.label);
                         });

TEST(Renaming, ColumnFarPastTheNameIsLimitedAndTheNameStaysTooLong) {
  ProviderHolder provider;
  for (const char* mode : {"Insert", "Substitute"}) {
    // The column is the largest 32-bit int, so adding to it without a limit would overflow. The
    // append tags are null and stay at their initial values, so the stem remains PUMP_BODY.
    Apply(*provider, {"Yes", nullptr, nullptr, mode, "X", "2147483647"});
    const std::string name = NewName(*provider, "PUMP_BODY.model");
    // Padded up to just past the longest name a path may carry, not to two thousand million characters.
    EXPECT_GT(name.size(), 32767u) << mode;
    // The upper bound allows for "X.model" after the limit: 32767 + 7 = 32774 characters.
    EXPECT_LE(name.size(), 32767u + std::string("X.model").size()) << mode;
    // Searching backwards from position 0 can match only at the start, so this checks a prefix:
    // the whole stem is kept and the padding follows it.
    EXPECT_EQ(name.rfind("PUMP_BODY___", 0), 0u) << mode;
    // The limit shortens the padding, never the inserted text or the extension: the last 7
    // characters are still X and .model.
    EXPECT_EQ(name.substr(name.size() - 7), "X.model") << mode;
  }
}

// É takes two bytes in UTF-8. Column 3 keeps two characters, ÉT, which are three bytes; counting
// bytes would cut after the first É and give ÉXTÉ_Ü.model.
TEST(Renaming, ColumnsCountCharactersNotBytes) {
  ProviderHolder provider;
  Apply(*provider, {"Yes", nullptr, nullptr, "Insert", "X", "3"});
  EXPECT_EQ(NewName(*provider, "ÉTÉ_Ü.model"), "ÉTXÉ_Ü.model");
  // Changes the mode on the same provider. The same two characters are kept, and É_Ü is now
  // dropped instead of pushed behind the X.
  Apply(*provider, {"Yes", nullptr, nullptr, "Substitute", "X", "3"});
  EXPECT_EQ(NewName(*provider, "ÉTÉ_Ü.model"), "ÉTX.model");
}

TEST(Renaming, TracesEachRuleItApplies) {
  ProviderHolder provider;
  // Starts after the provider has been made, so lines from its construction cannot get into the
  // first comparison.
  TraceCapture trace;

  // With the initial tags the scope is "No": one line says so, no rule is traced, and the name on
  // leaving equals the name on entry.
  NewName(*provider, "PUMP_BODY.model");
  EXPECT_EQ(trace.Take(), (std::vector<std::string>{
                              "ENTER File:GetNewName <PUMP_BODY.model>",
                              "LOG File:GetNewName-Builder - No Rename actif - File= <PUMP_BODY.model>",
                              "LEAVE File:GetNewName <PUMP_BODY.model>",
                          }));

  // Both rules are on, so each writes a line with the name as it stands after that step: first
  // PUMP_BODY_V2, 12 characters long, then X at column 13, right behind it.
  Apply(*provider, {"Yes", "Yes", "_V2", "Insert", "X", "13"});
  trace.Take();  // setting the tags traces too
  NewName(*provider, "PUMP_BODY.model");
  EXPECT_EQ(trace.Take(), (std::vector<std::string>{
                              "ENTER File:GetNewName <PUMP_BODY.model>",
                              "LOG File:GetNewName-AppendString <_V2> => File= <PUMP_BODY_V2.model>",
                              "LOG File:GetNewName-Insert Builder => File= <PUMP_BODY_V2X.model>",
                              "LEAVE File:GetNewName <PUMP_BODY_V2X.model>",
                          }));

  // The append status is set to "No" explicitly, since a null would leave the "Yes" from the
  // previous step in force. The append string is still "_V2" but no longer has an effect.
  Apply(*provider, {"Yes", "No", nullptr, "Substitute", "X", "5"});
  trace.Take();
  NewName(*provider, "PUMP_BODY.model");
  // There is no append line this time, and the stem is PUMP_BODY again: each call starts from the
  // name it is given, not from the previous result.
  EXPECT_EQ(trace.Take(), (std::vector<std::string>{
                              "ENTER File:GetNewName <PUMP_BODY.model>",
                              "LOG File:GetNewName-Substitute Builder => File= <PUMPX.model>",
                              "LEAVE File:GetNewName <PUMPX.model>",
                          }));
}

}  // namespace
