// The tags through which the host configures the provider: SetParameterValue stores a setting in its
// member, GetParameterValue reads it back. Names are matched exactly, letter case included; values are
// stored verbatim except for the normalised "File_replace" and "File_ActivateSaveOptions".
#include <utility>

#include "PLMBatchInfraServices.h"
#include "PLMBatchProviderFileAdapter.h"
#include "VELBatchContext.h"
#include "VELTrace.h"

namespace {

constexpr const char* kSaveOptionsTag = "File_ActivateSaveOptions";
constexpr const char* kMappingTag = "Directory_mapping";
constexpr const char* kReplaceTag = "File_replace";
constexpr const char* kResetTag = "ResetAll";
// The external name of "File_replace", known only to batches whose owner code is 1, in any letter case.
constexpr const char* kReplaceAlias = "PLMBATCHFILE_OVERWRITEDOCUMENT";
constexpr int kAliasOwner = 1;

bool IsYes(const VELUnicodeString& iUpperCased) {
  return iUpperCased == "YES" || iUpperCased == "Y";
}

void TraceStored(const VELUnicodeString& iTag, const VELUnicodeString& iValue) {
  if (BatchTrace.IsActive()) {
    BatchTraceLog("File:SetParameter <%s> to Value <%s>", iTag.ConvertToChar(), iValue.ConvertToChar());
  }
}

}  // namespace

int PLMBatchProviderFileAdapter::SetParameterValue(VELUnicodeString iTag, VELListValVELUnicodeString iValues,
                                                   VELUnicodeString* /*iMessage*/) {
  if (_batchCtxt == nullptr) {
    if (BatchTrace.IsActive()) {
      BatchTraceWarning(
          "File Provider Batch Context is Null - File_replace tag may not be written correctly");
    }
  } else if (_batchCtxt->GetBatchOwner() == kAliasOwner) {
    VELUnicodeString upperCased = iTag;
    upperCased.ToUpper();
    if (upperCased == kReplaceAlias) {
      iTag = kReplaceTag;
      if (BatchTrace.IsActive()) {
        BatchTraceLog("File-VELPLMBatch:setParameter convert a QEX tag in <%s>", iTag.ConvertToChar());
      }
    } else if (BatchTrace.IsActive()) {
      BatchTraceLog("File-VELPLMBatch:setParameter intern QZ tag <%s>", iTag.ConvertToChar());
    }
  }

  const VELListValVELUnicodeString& values = iValues;
  const bool hasValue = values.Size() > 0;

  // The save-options switch: no value switches the options off.
  if (iTag == kSaveOptionsTag) {
    VELUnicodeString value = hasValue ? values[1] : VELUnicodeString("No");
    value.ToUpper();
    _activateSaveOptions = IsYes(value);
    if (BatchTrace.IsActive()) {
      BatchTraceLog("File:SetParameter-ActivateSaveOptions (Rename) <%s>", value.ConvertToChar());
    }
    return 0;
  }

  // The chain of tags, first match wins. A tag of the chain given without a value matches none of its rows
  // (only "Directory_mapping" has one for the empty list) and ends as an unknown tag.
  enum class Store { Verbatim, Substituted, Mapping, Replace };
  struct Row {
    const char* tag;
    Store store;
    VELUnicodeString PLMBatchProviderFileAdapter::*member;
  };
  static const Row kChain[] = {
      {"StringToSearch", Store::Verbatim, &PLMBatchProviderFileAdapter::_stringToSearch},
      {"Date_Criteria_status", Store::Verbatim, &PLMBatchProviderFileAdapter::_dateCriteriaStatus},
      {"Date_Criteria", Store::Verbatim, &PLMBatchProviderFileAdapter::_dateCriteria},
      {"Date_Start", Store::Verbatim, &PLMBatchProviderFileAdapter::_dateStart},
      {"Date_End", Store::Verbatim, &PLMBatchProviderFileAdapter::_dateEnd},
      {"Version_Criteria_status", Store::Verbatim, &PLMBatchProviderFileAdapter::_versionCriteriaStatus},
      {"Version_Criteria", Store::Verbatim, &PLMBatchProviderFileAdapter::_versionCriteria},
      {"Version_Start", Store::Verbatim, &PLMBatchProviderFileAdapter::_versionStart},
      {"Version_End", Store::Verbatim, &PLMBatchProviderFileAdapter::_versionEnd},
      {"Append_string", Store::Verbatim, &PLMBatchProviderFileAdapter::_appendString},
      {"Append_string_status", Store::Verbatim, &PLMBatchProviderFileAdapter::_appendStringStatus},
      {"Insert_Mode", Store::Verbatim, &PLMBatchProviderFileAdapter::_insertMode},
      {"Insert_string", Store::Verbatim, &PLMBatchProviderFileAdapter::_insertString},
      {"Insert_fromcolumn", Store::Verbatim, &PLMBatchProviderFileAdapter::_insertFromColumn},
      {"Rename_scope", Store::Verbatim, &PLMBatchProviderFileAdapter::_renameScope},
      {"SaveBackUpData", Store::Substituted, &PLMBatchProviderFileAdapter::_saveBackUpData},
      {"KeepAtSameLocation", Store::Verbatim, &PLMBatchProviderFileAdapter::_keepAtSameLocation},
      {"KeepFileTree", Store::Verbatim, &PLMBatchProviderFileAdapter::_keepFileTree},
      {"Default_TargetDir", Store::Verbatim, &PLMBatchProviderFileAdapter::_defaultTargetDir},
      {kMappingTag, Store::Mapping, nullptr},
      {kReplaceTag, Store::Replace, &PLMBatchProviderFileAdapter::_fileReplace},
      {"MMLSelection", Store::Verbatim, &PLMBatchProviderFileAdapter::_mmlSelection},
      {"SubDirectorySelection", Store::Verbatim, &PLMBatchProviderFileAdapter::_subDirectorySelection},
      {"File_Save_nonmodified_Doc", Store::Verbatim, &PLMBatchProviderFileAdapter::_fileSaveNonModifiedDoc},
      {"File_Rename_nonmodified_Doc", Store::Verbatim,
       &PLMBatchProviderFileAdapter::_fileRenameNonModifiedDoc},
  };

  for (const Row& row : kChain) {
    if (iTag != row.tag) continue;
    if (row.store == Store::Mapping) {
      if (hasValue) {
        SetOutputMappingDir(values);
        if (BatchTrace.IsActive()) {
          BatchTraceLog("File:SetParameter <%s> get %d Values", iTag.ConvertToChar(),
                        _directoryMapping.Size());
        }
      } else if (BatchTrace.IsActive()) {
        BatchTraceLog("File:SetParameter <%s> no Value", iTag.ConvertToChar());
      }
      return 0;
    }
    if (!hasValue) break;
    VELUnicodeString value = values[1];
    if (row.store == Store::Substituted || row.store == Store::Replace) {
      PLMBatchInfraServices::ConvertVariablefromString(value);
    }
    if (row.store == Store::Replace) {
      value.ToUpper();
      value = IsYes(value) ? "Yes" : "No";
    }
    this->*row.member = value;
    TraceStored(iTag, value);
    return 0;
  }

  if (iTag.Compare(kResetTag) != 0) {
    ResetAll();
    return 0;
  }
  if (BatchTrace.IsActive())
    BatchTraceWarning("File: SetParameterValue Unknown tag<%s>", iTag.ConvertToChar());
  return 0;
}

VELListValVELUnicodeString PLMBatchProviderFileAdapter::GetParameterValue(VELUnicodeString iTag,
                                                                          VELUnicodeString* /*iMessage*/) {
  // The setting tags that read back as one entry: every one but the mapping, which reads back whole.
  struct Readable {
    const char* tag;
    const VELUnicodeString PLMBatchProviderFileAdapter::*member;
  };
  static const Readable kReadable[] = {
      {"StringToSearch", &PLMBatchProviderFileAdapter::_stringToSearch},
      {"Date_Criteria_status", &PLMBatchProviderFileAdapter::_dateCriteriaStatus},
      {"Date_Criteria", &PLMBatchProviderFileAdapter::_dateCriteria},
      {"Date_Start", &PLMBatchProviderFileAdapter::_dateStart},
      {"Date_End", &PLMBatchProviderFileAdapter::_dateEnd},
      {"Version_Criteria_status", &PLMBatchProviderFileAdapter::_versionCriteriaStatus},
      {"Version_Criteria", &PLMBatchProviderFileAdapter::_versionCriteria},
      {"Version_Start", &PLMBatchProviderFileAdapter::_versionStart},
      {"Version_End", &PLMBatchProviderFileAdapter::_versionEnd},
      {"Append_string", &PLMBatchProviderFileAdapter::_appendString},
      {"Append_string_status", &PLMBatchProviderFileAdapter::_appendStringStatus},
      {"Insert_Mode", &PLMBatchProviderFileAdapter::_insertMode},
      {"Insert_string", &PLMBatchProviderFileAdapter::_insertString},
      {"Insert_fromcolumn", &PLMBatchProviderFileAdapter::_insertFromColumn},
      {"Rename_scope", &PLMBatchProviderFileAdapter::_renameScope},
      {"SaveBackUpData", &PLMBatchProviderFileAdapter::_saveBackUpData},
      {"KeepAtSameLocation", &PLMBatchProviderFileAdapter::_keepAtSameLocation},
      {"KeepFileTree", &PLMBatchProviderFileAdapter::_keepFileTree},
      {"Default_TargetDir", &PLMBatchProviderFileAdapter::_defaultTargetDir},
      {kReplaceTag, &PLMBatchProviderFileAdapter::_fileReplace},
      {"MMLSelection", &PLMBatchProviderFileAdapter::_mmlSelection},
      {"SubDirectorySelection", &PLMBatchProviderFileAdapter::_subDirectorySelection},
      {"File_Save_nonmodified_Doc", &PLMBatchProviderFileAdapter::_fileSaveNonModifiedDoc},
      {"File_Rename_nonmodified_Doc", &PLMBatchProviderFileAdapter::_fileRenameNonModifiedDoc},
  };

  VELListValVELUnicodeString result;
  bool known = false;
  if (iTag == kMappingTag) {
    known = true;
    // The member holds the lines decoded; they leave encoded, the member unchanged.
    result = _directoryMapping;
    for (int i = 1; i <= result.Size(); ++i) PLMBatchInfraServices::EncodeValueforXML(result[i]);
  } else {
    for (const Readable& row : kReadable) {
      if (iTag != row.tag) continue;
      known = true;
      result.Append(this->*row.member);
      break;
    }
  }

  if (!known && BatchTrace.IsActive()) {
    BatchTraceWarning("File:GetParameterValue Unknown tag<%s>", iTag.ConvertToChar());
  }
  if (result.Size() > 0 && BatchTrace.IsActive()) {
    BatchTraceLog("File:GetParameterValue for Tag <%s> = <%s>", iTag.ConvertToChar(),
                  std::as_const(result)[1].ConvertToChar());
  }
  return result;
}
