#include "TagChecks.h"

#include <algorithm>
#include <cctype>

#include "HostText.h"
#include "PLMBatchInfraServices.h"
#include "Suggestion.h"
#include "VELUnicodeString.h"

namespace plmbatch {
namespace {

enum class Reading {
  Any,      // kept as text
  Exact,    // compared with the words exactly, letter case included
  YesOrNo,  // upper-cased: "Y" or "YES" is Yes, anything else No
  Integer,  // read as a whole number
};

struct TagRule {
  const char* name;
  Reading reading;
  std::vector<const char*> words;  // for Exact
  bool substituted;                // ${NAME} is replaced before the value is read
};

// How the File provider reads the value of each tag it takes, those its tag list leaves out included.
const std::vector<TagRule>& FileRules() {
  static const std::vector<TagRule> kRules = {
      {"Rename_scope", Reading::Exact, {"Yes", "ifExist", "No"}, false},
      {"Append_string_status", Reading::Exact, {"Yes", "No", "Undef"}, false},  // Undef: the provider's own
      {"Append_string", Reading::Any, {}, false},
      {"Insert_Mode", Reading::Exact, {"Insert", "Substitute"}, false},
      {"Insert_string", Reading::Any, {}, false},
      {"Insert_fromcolumn", Reading::Integer, {}, false},
      {"KeepAtSameLocation", Reading::Exact, {"Yes", "No"}, false},
      {"Default_TargetDir", Reading::Any, {}, false},
      {"KeepFileTree", Reading::Exact, {"Yes", "No"}, false},
      {"Directory_mapping", Reading::Any, {}, false},
      {"SaveBackUpData", Reading::Exact, {"Yes", "No"}, true},
      {"File_replace", Reading::YesOrNo, {}, true},
      {"MMLSelection", Reading::Exact, {"Yes", "No"}, false},
      {"SubDirectorySelection", Reading::Exact, {"Yes", "No"}, false},
      {"File_Save_nonmodified_Doc", Reading::Exact, {"Yes", "No"}, false},
      {"File_Rename_nonmodified_Doc", Reading::Exact, {"Yes", "No"}, false},
      {"File_ActivateSaveOptions", Reading::YesOrNo, {}, false},
      {"ResetAll", Reading::Any, {}, false},
      {"StringToSearch", Reading::Any, {}, false},
      {"Date_Criteria_status", Reading::Any, {}, false},
      {"Date_Criteria", Reading::Any, {}, false},
      {"Date_Start", Reading::Any, {}, false},
      {"Date_End", Reading::Any, {}, false},
      {"Version_Criteria_status", Reading::Any, {}, false},
      {"Version_Criteria", Reading::Any, {}, false},
      {"Version_Start", Reading::Any, {}, false},
      {"Version_End", Reading::Any, {}, false},
  };
  return kRules;
}

// The external name of "File_replace" in batches of owner 1, in any letter case.
constexpr const char* kReplaceAlias = "PLMBATCHFILE_OVERWRITEDOCUMENT";

std::string Upper(std::string iText) {
  std::transform(iText.begin(), iText.end(), iText.begin(), [](unsigned char c) { return std::toupper(c); });
  return iText;
}

// The ${NAME} of a value that no variable defines, or "" when every one is defined; an unclosed "${" counts.
std::string UndefinedVariable(const std::string& iValue) {
  for (const std::string& variable : VariablesIn(iValue)) {
    if (variable.back() != '}') return variable;
    VELUnicodeString one(variable);
    if (PLMBatchInfraServices::ConvertVariablefromString(one) != S_OK) return variable;
  }
  return "";
}

// The words as a list of choices: "a", "b" or "c".
std::string Choices(const std::vector<const char*>& iWords) {
  std::string list;
  for (std::size_t i = 0; i < iWords.size(); ++i) {
    const std::string word = HostText("Check.Word", {iWords[i]});
    list = i == 0 ? word : i + 1 == iWords.size() ? HostText("Check.Or", {list, word}) : list + ", " + word;
  }
  return list;
}

// What is wrong with the value of the tag iName as the rule reads it, or "".
std::string ValueProblem(const TagRule& iRule, const std::string& iName, const std::string& iValue) {
  // An empty value is what the provider holds before it is set: it reads it as the option off.
  if (iValue.empty() && (iRule.reading == Reading::Exact || iRule.reading == Reading::Integer)) return "";
  switch (iRule.reading) {
    case Reading::Any:
      return "";
    case Reading::Exact:
      if (std::find(iRule.words.begin(), iRule.words.end(), iValue) != iRule.words.end()) return "";
      return HostText("Check.ExactWords", {iName, Choices(iRule.words), iValue});
    case Reading::YesOrNo: {
      const std::string upper = Upper(iValue);
      if (upper == "YES" || upper == "Y" || upper == "NO" || upper == "N") return "";
      return HostText("Check.YesOrNo", {iName, iValue});
    }
    case Reading::Integer: {
      const bool digits =
          !iValue.empty() && iValue.size() < 10 &&
          std::all_of(iValue.begin(), iValue.end(), [](unsigned char c) { return std::isdigit(c); });
      if (digits && std::stoi(iValue) >= 1) return "";
      return HostText("Check.Integer", {iName, iValue});
    }
  }
  return "";
}

}  // namespace

void CheckTags(const ProviderSide& iSide, const std::vector<std::string>& iListed, int iOwner,
               std::vector<std::pair<int, std::string>>& oProblems) {
  const bool file = iSide.provider == "File";
  std::vector<std::string> known = iListed;
  if (file)
    for (const TagRule& rule : FileRules())
      if (std::find(known.begin(), known.end(), rule.name) == known.end()) known.push_back(rule.name);

  for (const TagSetting& tag : iSide.tags) {
    std::string name = tag.name;
    if (file && iOwner == 1 && Upper(name) == kReplaceAlias) name = "File_replace";
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      const std::string nearest = ClosestName(name, known);
      oProblems.emplace_back(
          tag.line, nearest.empty() ? HostText("Check.UnknownTag", {name, iSide.provider})
                                    : HostText("Check.UnknownTagGuess", {name, iSide.provider, nearest}));
      continue;
    }
    if (!file || tag.values.empty()) continue;
    const auto found = std::find_if(FileRules().begin(), FileRules().end(),
                                    [&](const TagRule& r) { return name == r.name; });
    if (found == FileRules().end()) continue;
    const TagRule& rule = *found;
    std::string value = tag.values[0];
    if (rule.substituted) {
      if (const std::string undefined = UndefinedVariable(value); !undefined.empty()) {
        oProblems.emplace_back(tag.line, HostText("Check.UndefinedVariable", {undefined, name}));
        continue;
      }
      VELUnicodeString substituted(value);
      PLMBatchInfraServices::ConvertVariablefromString(substituted);
      value = substituted.ToUtf8();
    }
    if (const std::string problem = ValueProblem(rule, name, value); !problem.empty())
      oProblems.emplace_back(tag.line, problem);
  }
}

bool ReplacesVariables(const std::string& iName) {
  const auto found =
      std::find_if(FileRules().begin(), FileRules().end(), [&](const TagRule& r) { return iName == r.name; });
  return found != FileRules().end() && found->substituted;
}

std::vector<std::string> VariablesIn(const std::string& iValue) {
  std::vector<std::string> variables;
  for (std::size_t at = iValue.find("${"); at != std::string::npos; at = iValue.find("${", at + 2)) {
    const std::size_t end = iValue.find('}', at + 2);
    variables.push_back(iValue.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
    if (end == std::string::npos) break;
  }
  return variables;
}

}  // namespace plmbatch
