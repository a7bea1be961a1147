// The tags through which the host configures the provider: SetParameterValue stores a setting, and
// GetParameterValue reads it back, each as the tag table says. Names are matched exactly, letter case
// included; values are stored verbatim except for the normalised "File_replace" and
// "File_ActivateSaveOptions".
#include <utility>

#include "PLMBatchInfraServices.h"
#include "PLMBatchProviderFileAdapter.h"
#include "PLMBatchProviderFileTagTable.h"
#include "VELBatchContext.h"
#include "VELTrace.h"

namespace {

using plmbatchfile::Store;
using plmbatchfile::TagDescriptor;

constexpr const char* kReplaceTag = "File_replace";
constexpr const char* kResetTag = "ResetAll";
// The external name of "File_replace", known only to batches whose owner code is 1, in any letter case.
constexpr const char* kReplaceAlias = "PLMBATCHFILE_OVERWRITEDOCUMENT";
constexpr int kAliasOwner = 1;

void TraceStored(const VELUnicodeString& iTag, const VELUnicodeString& iValue) {
  if (BatchTrace.IsActive()) {
    BatchTraceLog("File:SetParameter <%s> to Value <%s>", iTag.ConvertToChar(), iValue.ConvertToChar());
  }
}

// The text a tag of the three text kinds stores for the value given.
VELUnicodeString StoredText(const TagDescriptor& iTag, VELUnicodeString iValue) {
  if (iTag.store == Store::Verbatim) return iValue;
  PLMBatchInfraServices::ConvertVariablefromString(iValue);
  if (iTag.store == Store::YesOrNo) {
    iValue.ToUpper();
    return plmbatchfile::IsYes(iValue) ? "Yes" : "No";
  }
  return iValue;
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
  const TagDescriptor* tag = plmbatchfile::FindTag(iTag);

  // The save-options switch: no value switches the options off.
  if (tag != nullptr && tag->store == Store::Switch) {
    VELUnicodeString value = hasValue ? values[1] : VELUnicodeString("No");
    value.ToUpper();
    _activateSaveOptions = plmbatchfile::IsYes(value);
    if (BatchTrace.IsActive()) {
      BatchTraceLog("File:SetParameter-ActivateSaveOptions (Rename) <%s>", value.ConvertToChar());
    }
    return 0;
  }

  // Only the mapping has a row for the empty list.
  if (tag != nullptr && tag->store == Store::Mapping) {
    if (hasValue) {
      SetOutputMappingDir(values);
      if (BatchTrace.IsActive()) {
        BatchTraceLog("File:SetParameter <%s> get %d Values", iTag.ConvertToChar(), _directoryMapping.Size());
      }
    } else if (BatchTrace.IsActive()) {
      BatchTraceLog("File:SetParameter <%s> no Value", iTag.ConvertToChar());
    }
    return 0;
  }

  // Any other tag given without a value ends as an unknown tag.
  if (tag != nullptr && hasValue) {
    const VELUnicodeString value = StoredText(*tag, values[1]);
    Settings().*tag->text = value;
    TraceStored(iTag, value);
    return 0;
  }

  if (plmbatchfile::CompareFindsMatch(iTag, kResetTag)) {
    ResetAll();
    return 0;
  }
  if (BatchTrace.IsActive())
    BatchTraceWarning("File: SetParameterValue Unknown tag<%s>", iTag.ConvertToChar());
  return 0;
}

VELListValVELUnicodeString PLMBatchProviderFileAdapter::GetParameterValue(VELUnicodeString iTag,
                                                                          VELUnicodeString* /*iMessage*/) {
  VELListValVELUnicodeString result;
  const TagDescriptor* tag = plmbatchfile::FindTag(iTag);
  // The switch is set only.
  const bool known = tag != nullptr && tag->store != Store::Switch;
  if (known && tag->store == Store::Mapping) {
    // The member holds the lines decoded; they leave encoded, the member unchanged.
    result = _directoryMapping;
    for (int i = 1; i <= result.Size(); ++i) PLMBatchInfraServices::EncodeValueforXML(result[i]);
  } else if (known) {
    result.Append(Settings().*tag->text);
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
