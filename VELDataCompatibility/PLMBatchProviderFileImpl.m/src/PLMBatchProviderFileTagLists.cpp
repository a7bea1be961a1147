// The lists of tags: the sixteen configurable tags, and those of them that currently carry a setting.
#include "PLMBatchProviderFileAdapter.h"
#include "VELBatchContext.h"
#include "VELTrace.h"

namespace {

constexpr const char* kProviderName = "File";

// A member "differs from No" when Compare finds no match; any non-zero answer counts as a match.
bool DiffersFromNo(const VELUnicodeString& iValue) {
  return iValue.Compare("No") == 0;
}

}  // namespace

VELListValVELUnicodeString PLMBatchProviderFileAdapter::GetListOfTagParameter() {
  if (BatchTrace.IsActive()) BatchTraceLog("File:GetListOfTagParameter");
  static const char* const kConfigurable[] = {
      "Rename_scope",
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
      "File_Rename_nonmodified_Doc",
  };
  VELListValVELUnicodeString tags;
  for (const char* tag : kConfigurable) tags.Append(tag);
  return tags;
}

VELListValVELUnicodeString PLMBatchProviderFileAdapter::GetListOfValuatedTags() {
  if (BatchTrace.IsActive()) BatchTraceLog("File:GetListOfValuatedTags");
  // Without a batch context the provider counts as the batch's named provider and the batch as writing.
  const bool isNamedProvider =
      _batchCtxt == nullptr || _batchCtxt->GetPLMBatchProviderName() == kProviderName;
  VELListValVELUnicodeString tags;

  if (_batchCtxt != nullptr && _batchCtxt->GetWriteMode() == 0) {
    // A read-only batch: only the selection options count, whichever provider the batch names.
    if (DiffersFromNo(_mmlSelection)) tags.Append("MMLSelection");
    if (DiffersFromNo(_subDirectorySelection)) tags.Append("SubDirectorySelection");
    return tags;
  }

  // The renaming details count only while renaming is on (exact equality, letter case included); an empty
  // detail is no setting, while the initial "Undef" of the append status is one.
  if (!(_renameScope == "No")) {
    tags.Append("Rename_scope");
    const struct {
      const char* tag;
      const VELUnicodeString& value;
    } details[] = {
        {"Append_string", _appendString},
        {"Append_string_status", _appendStringStatus},
        {"Insert_Mode", _insertMode},
        {"Insert_string", _insertString},
        {"Insert_fromcolumn", _insertFromColumn},
    };
    for (const auto& detail : details) {
      if (!detail.value.IsEmpty()) tags.Append(detail.tag);
    }
  }
  // Emptiness only: their initial "No" is a setting.
  if (!_keepAtSameLocation.IsEmpty()) tags.Append("KeepAtSameLocation");
  if (!_keepFileTree.IsEmpty()) tags.Append("KeepFileTree");
  if (!_defaultTargetDir.IsEmpty()) tags.Append("Default_TargetDir");
  if (isNamedProvider) tags.Append("Directory_mapping");
  if (DiffersFromNo(_saveBackUpData)) tags.Append("SaveBackUpData");
  if (DiffersFromNo(_fileReplace)) tags.Append("File_replace");
  if (DiffersFromNo(_mmlSelection) && isNamedProvider) tags.Append("MMLSelection");
  if (DiffersFromNo(_subDirectorySelection) && isNamedProvider) tags.Append("SubDirectorySelection");
  if (DiffersFromNo(_fileSaveNonModifiedDoc)) tags.Append("File_Save_nonmodified_Doc");
  if (DiffersFromNo(_fileRenameNonModifiedDoc)) tags.Append("File_Rename_nonmodified_Doc");
  return tags;
}
