// The lists of tags: the sixteen configurable tags, and those of them that currently carry a setting, both
// read from the tag table.
#include "PLMBatchProviderFileAdapter.h"
#include "PLMBatchProviderFileTagTable.h"
#include "VELBatchContext.h"
#include "VELTrace.h"

namespace {

using plmbatchfile::Listed;
using plmbatchfile::TagDescriptor;

constexpr const char* kProviderName = "File";

bool DiffersFromNo(const VELUnicodeString& iValue) {
  return !plmbatchfile::CompareFindsMatch(iValue, "No");
}

// What the valuation of one tag depends on besides the tag's own setting.
struct Valuation {
  bool namedProvider;  // the batch names this provider (or no batch is bound)
  bool readOnlyBatch;  // a bound batch whose write mode is 0
  bool renaming;       // "Rename_scope" is not exactly "No"
};

bool CarriesSetting(const TagDescriptor& iTag, const PLMBatchProviderFileSettings& iSettings,
                    const Valuation& iValuation) {
  // Only the tags held as text are compared; the mapping's rule does not look at its lines.
  const auto text = [&]() -> const VELUnicodeString& { return iSettings.*iTag.text; };
  if (iValuation.readOnlyBatch) return iTag.listed == Listed::SelectionDiffersFromNo && DiffersFromNo(text());
  switch (iTag.listed) {
    case Listed::Never:
      return false;
    case Listed::NotExactlyNo:
      return !(text() == "No");
    case Listed::WhileRenaming:
      return iValuation.renaming && !text().IsEmpty();
    case Listed::NotEmpty:
      return !text().IsEmpty();
    case Listed::NamedProvider:
      return iValuation.namedProvider;
    case Listed::DiffersFromNo:
      return DiffersFromNo(text());
    case Listed::SelectionDiffersFromNo:
      return DiffersFromNo(text()) && iValuation.namedProvider;
  }
  return false;
}

}  // namespace

VELListValVELUnicodeString PLMBatchProviderFileAdapter::GetListOfTagParameter() {
  if (BatchTrace.IsActive()) BatchTraceLog("File:GetListOfTagParameter");
  const char* inOrder[plmbatchfile::kConfigurableTagCount] = {};
  for (const TagDescriptor& tag : plmbatchfile::ProviderTags()) {
    if (tag.listPosition != 0) inOrder[tag.listPosition - 1] = tag.name;
  }
  VELListValVELUnicodeString tags;
  for (const char* name : inOrder) tags.Append(name);
  return tags;
}

VELListValVELUnicodeString PLMBatchProviderFileAdapter::GetListOfValuatedTags() {
  if (BatchTrace.IsActive()) BatchTraceLog("File:GetListOfValuatedTags");
  // Without a batch context the provider counts as the batch's named provider and the batch as writing.
  const Valuation valuation{
      _batchCtxt == nullptr || _batchCtxt->GetPLMBatchProviderName() == kProviderName,
      _batchCtxt != nullptr && _batchCtxt->GetWriteMode() == 0,
      !(_renameScope == "No"),
  };
  VELListValVELUnicodeString tags;
  for (const TagDescriptor& tag : plmbatchfile::ProviderTags()) {
    if (CarriesSetting(tag, Settings(), valuation)) tags.Append(tag.name);
  }
  return tags;
}
