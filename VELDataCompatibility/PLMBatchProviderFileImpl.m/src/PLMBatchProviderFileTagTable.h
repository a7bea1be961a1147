// The File provider's tags in one table: each tag's name, the setting that holds it, its initial value, what
// the command "ResetAll" does to it, how SetParameterValue stores a value, and how GetListOfValuatedTags
// judges whether it carries a setting. Construction, "ResetAll", both tag operations and both tag lists
// read this table; no other list of the tags exists.
#pragma once

#include <span>

#include "PLMBatchProviderFileSettings.h"
#include "VELUnicodeString.h"

namespace plmbatchfile {

// How SetParameterValue stores the first value (a tag of the first three kinds given without a value is an
// unknown tag).
enum class Store {
  Verbatim,     // as given
  Substituted,  // after variable substitution
  YesOrNo,      // after variable substitution, "Yes" for Y or YES in any letter case, else "No"
  Mapping,      // the whole list through SetOutputMappingDir; an empty list is reported and changes nothing
  Switch,       // the save-options flag: true for Y or YES in any letter case; no value switches it off
};

// What "ResetAll" does to a tag.
enum class OnReset { Keep, Initial };

// When GetListOfValuatedTags names a tag. In a read-only batch only the SelectionDiffersFromNo tags count,
// whichever provider the batch names.
enum class Listed {
  Never,                   // the search tags and the switch
  NotExactlyNo,            // "Rename_scope": not equal to "No" (letter case included)
  WhileRenaming,           // a renaming detail: not empty, and only while "Rename_scope" is listed
  NotEmpty,                // emptiness only: "No" counts as a setting
  NamedProvider,           // "Directory_mapping": while the batch names this provider, whatever it holds
  DiffersFromNo,           // Compare with "No" finds no match
  SelectionDiffersFromNo,  // DiffersFromNo, and in a writing batch only while the batch names this provider
};

struct TagDescriptor {
  const char* name;
  // The setting of a text tag; null for Mapping and Switch.
  VELUnicodeString PLMBatchProviderFileSettings::*text;
  const char* initial;  // for Mapping: the empty list
  OnReset onReset;
  Store store;
  Listed listed;
  int listPosition;  // 1-based place in GetListOfTagParameter; 0 for a tag it does not list
};

// The tags in the order in which GetListOfValuatedTags names them, followed by the ones it never names.
std::span<const TagDescriptor> ProviderTags();
// The number of tags GetListOfTagParameter lists: the configurable tags, the ones "ResetAll" resets.
inline constexpr int kConfigurableTagCount = 16;

// The tag of exactly this name (letter case included); null for any other name.
const TagDescriptor* FindTag(const VELUnicodeString& iName);

// Every setting at its initial value (construction).
void SetInitialValues(PLMBatchProviderFileSettings& ioSettings);
// The configurable settings back at their initial values; the others keep theirs ("ResetAll").
void ResetConfigurableValues(PLMBatchProviderFileSettings& ioSettings);

// True for an upper-cased "YES" or "Y".
bool IsYes(const VELUnicodeString& iUpperCased);

// The platform string's Compare answers non-zero when the two strings match.
inline bool CompareFindsMatch(const VELUnicodeString& iValue, const VELUnicodeString& iOther) {
  return iValue.Compare(iOther) != 0;
}

}  // namespace plmbatchfile
