#include "TagChecks.h"

#include <algorithm>
#include <cctype>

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
      {"Append_string_status", Reading::Exact, {"Yes", "No"}, false},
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
  for (std::size_t at = iValue.find("${"); at != std::string::npos; at = iValue.find("${", at + 2)) {
    const std::size_t end = iValue.find('}', at + 2);
    if (end == std::string::npos) return iValue.substr(at);
    VELUnicodeString one(iValue.substr(at, end + 1 - at));
    if (PLMBatchInfraServices::ConvertVariablefromString(one) != S_OK) return iValue.substr(at, end + 1 - at);
  }
  return "";
}

std::string Quoted(const std::string& iText) {
  return "\"" + iText + "\"";
}

// What is wrong with the value as the rule reads it, or "".
std::string ValueProblem(const TagRule& iRule, const std::string& iValue) {
  switch (iRule.reading) {
    case Reading::Any:
      return "";
    case Reading::Exact: {
      std::string words;
      for (std::size_t i = 0; i < iRule.words.size(); ++i) {
        if (iValue == iRule.words[i]) return "";
        words += (i == 0 ? "" : i + 1 == iRule.words.size() ? " or " : ", ") + Quoted(iRule.words[i]);
      }
      return "takes " + words + ", written exactly so, not " + Quoted(iValue);
    }
    case Reading::YesOrNo: {
      const std::string upper = Upper(iValue);
      if (upper == "YES" || upper == "Y" || upper == "NO" || upper == "N") return "";
      return "takes \"yes\" or \"no\" (\"y\", \"n\", in any letter case), not " + Quoted(iValue);
    }
    case Reading::Integer: {
      const bool digits =
          !iValue.empty() && iValue.size() < 10 &&
          std::all_of(iValue.begin(), iValue.end(), [](unsigned char c) { return std::isdigit(c); });
      if (digits && std::stoi(iValue) >= 1) return "";
      return "takes a whole number (a column, from 1), not " + Quoted(iValue);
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
      oProblems.emplace_back(tag.line,
                             "unknown tag " + Quoted(name) + " for the " + iSide.provider + " provider" +
                                 (nearest.empty() ? "" : "; did you mean " + Quoted(nearest) + "?"));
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
        oProblems.emplace_back(tag.line, "the variable " + undefined + " in the tag " + Quoted(name) +
                                             " is not defined (by a <Variable> or --var)");
        continue;
      }
      VELUnicodeString substituted(value);
      PLMBatchInfraServices::ConvertVariablefromString(substituted);
      value = substituted.ToUtf8();
    }
    if (const std::string problem = ValueProblem(rule, value); !problem.empty())
      oProblems.emplace_back(tag.line, "the tag " + Quoted(name) + " " + problem);
  }
}

}  // namespace plmbatch
