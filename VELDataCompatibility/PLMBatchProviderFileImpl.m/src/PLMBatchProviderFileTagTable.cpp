// The table of the File provider's tags and the initial values it gives.
#include "PLMBatchProviderFileTagTable.h"

namespace plmbatchfile {

namespace {

using S = PLMBatchProviderFileSettings;
using enum Store;
using enum OnReset;
using enum Listed;

constexpr const char* kNo = "No";

constexpr TagDescriptor kTags[] = {
    // name, setting, initial, "ResetAll", stored, listed when, place in GetListOfTagParameter
    {"Rename_scope", &S::_renameScope, kNo, Initial, Verbatim, NotExactlyNo, 1},
    {"Append_string", &S::_appendString, "", Initial, Verbatim, WhileRenaming, 3},
    {"Append_string_status", &S::_appendStringStatus, "Undef", Initial, Verbatim, WhileRenaming, 2},
    {"Insert_Mode", &S::_insertMode, "", Initial, Verbatim, WhileRenaming, 4},
    {"Insert_string", &S::_insertString, "", Initial, Verbatim, WhileRenaming, 5},
    {"Insert_fromcolumn", &S::_insertFromColumn, "", Initial, Verbatim, WhileRenaming, 6},
    {"KeepAtSameLocation", &S::_keepAtSameLocation, kNo, Initial, Verbatim, NotEmpty, 7},
    {"KeepFileTree", &S::_keepFileTree, kNo, Initial, Verbatim, NotEmpty, 9},
    {"Default_TargetDir", &S::_defaultTargetDir, "", Initial, Verbatim, NotEmpty, 8},
    {"Directory_mapping", nullptr, "", Initial, Mapping, NamedProvider, 10},
    {"SaveBackUpData", &S::_saveBackUpData, kNo, Initial, Substituted, DiffersFromNo, 11},
    {"File_replace", &S::_fileReplace, kNo, Initial, YesOrNo, DiffersFromNo, 12},
    {"MMLSelection", &S::_mmlSelection, kNo, Initial, Verbatim, SelectionDiffersFromNo, 13},
    {"SubDirectorySelection", &S::_subDirectorySelection, kNo, Initial, Verbatim, SelectionDiffersFromNo, 14},
    {"File_Save_nonmodified_Doc", &S::_fileSaveNonModifiedDoc, kNo, Initial, Verbatim, DiffersFromNo, 15},
    {"File_Rename_nonmodified_Doc", &S::_fileRenameNonModifiedDoc, kNo, Initial, Verbatim, DiffersFromNo, 16},
    // The search tags: stored and read back for the host, never listed, kept by "ResetAll".
    {"StringToSearch", &S::_stringToSearch, "", Keep, Verbatim, Never, 0},
    {"Date_Criteria_status", &S::_dateCriteriaStatus, kNo, Keep, Verbatim, Never, 0},
    {"Date_Criteria", &S::_dateCriteria, "", Keep, Verbatim, Never, 0},
    {"Date_Start", &S::_dateStart, "", Keep, Verbatim, Never, 0},
    {"Date_End", &S::_dateEnd, "", Keep, Verbatim, Never, 0},
    {"Version_Criteria_status", &S::_versionCriteriaStatus, kNo, Keep, Verbatim, Never, 0},
    {"Version_Criteria", &S::_versionCriteria, "", Keep, Verbatim, Never, 0},
    {"Version_Start", &S::_versionStart, "KORVA Q3R", Keep, Verbatim, Never, 0},
    {"Version_End", &S::_versionEnd, "KORVA Q3R", Keep, Verbatim, Never, 0},
    // The save-options switch: set only, never read back or listed, kept by "ResetAll".
    {"File_ActivateSaveOptions", nullptr, kNo, Keep, Switch, Never, 0},
};

// The configurable tags are exactly those that "ResetAll" resets, each has one place in the list of tags,
// only the mapping and the switch are held elsewhere than in a text setting, and only rules that read no
// text apply to those two.
constexpr bool TableIsConsistent() {
  int count = 0;
  for (int position = 1; position <= kConfigurableTagCount; ++position) {
    int found = 0;
    for (const TagDescriptor& tag : kTags) found += tag.listPosition == position ? 1 : 0;
    if (found != 1) return false;
  }
  for (const TagDescriptor& tag : kTags) {
    if ((tag.listPosition != 0) != (tag.onReset == Initial)) return false;
    if ((tag.text == nullptr) != (tag.store == Mapping || tag.store == Switch)) return false;
    if (tag.text == nullptr && tag.listed != Never && tag.listed != NamedProvider) return false;
    count += tag.listPosition != 0 ? 1 : 0;
  }
  return count == kConfigurableTagCount;
}
static_assert(TableIsConsistent());

void SetInitialValue(PLMBatchProviderFileSettings& ioSettings, const TagDescriptor& iTag) {
  switch (iTag.store) {
    case Mapping:
      ioSettings._directoryMapping.RemoveAll(1);
      return;
    case Switch:
      ioSettings._activateSaveOptions = IsYes(VELUnicodeString(iTag.initial));
      return;
    case Verbatim:
    case Substituted:
    case YesOrNo:
      ioSettings.*iTag.text = iTag.initial;
      return;
  }
}

}  // namespace

std::span<const TagDescriptor> ProviderTags() {
  return kTags;
}

const TagDescriptor* FindTag(const VELUnicodeString& iName) {
  for (const TagDescriptor& tag : kTags) {
    if (iName == tag.name) return &tag;
  }
  return nullptr;
}

void SetInitialValues(PLMBatchProviderFileSettings& ioSettings) {
  for (const TagDescriptor& tag : kTags) SetInitialValue(ioSettings, tag);
}

void ResetConfigurableValues(PLMBatchProviderFileSettings& ioSettings) {
  for (const TagDescriptor& tag : kTags) {
    if (tag.onReset == Initial) SetInitialValue(ioSettings, tag);
  }
}

bool IsYes(const VELUnicodeString& iUpperCased) {
  return iUpperCased == "YES" || iUpperCased == "Y";
}

}  // namespace plmbatchfile
