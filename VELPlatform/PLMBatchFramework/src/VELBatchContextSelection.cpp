// The batch context's selection, report names, session records and object identifiers.
#include <algorithm>

#include "VELBatchContext.h"
#include "VELIDocId.h"

namespace {

bool SameObject(const VELBaseUnknown* iHeld, const VELBaseUnknown* iObject) {
  if (!iHeld || !iObject) return false;
  return iHeld == iObject || iHeld->IsEqual(iObject) != 0;
}

// Room in an empty record list for as many records as the list of documents has entries: providers
// select and open from that list, most often all of it.
template <class Record>
void ReserveFor(std::vector<Record>& ioRecords, int iDocuments) {
  if (ioRecords.empty() && ioRecords.capacity() == 0) ioRecords.reserve(static_cast<std::size_t>(iDocuments));
}

}  // namespace

int VELBatchContext::GetListOfSelectedObjects(VELListValVELBaseUnknown_var& oList) const {
  for (const VELSelectedObject& selected : _selection) oList.Append(selected.object);
  return static_cast<int>(_selection.size());
}

int VELBatchContext::RemoveSelectedObject(VELBaseUnknown* iObject) {
  const auto found =
      std::find_if(_selection.begin(), _selection.end(),
                   [iObject](const VELSelectedObject& s) { return SameObject(s.object.get(), iObject); });
  if (found == _selection.end()) return 0;
  _selection.erase(found);
  // The report name went with the object: it names a selected object only.
  std::erase_if(_reportNames,
                [iObject](const auto& entry) { return SameObject(entry.first.get(), iObject); });
  return 1;
}

int VELBatchContext::AddSelectedObject(VELBaseUnknown* iObject, const VELUnicodeString& iIdentifier,
                                       const VELUnicodeString& iKind, VELUnicodeString iExtra) {
  if (!iObject) return static_cast<int>(_selection.size());
  ReserveFor(_selection, _documents.Size());
  VELSelectedObject selected{VELBaseUnknown_var(iObject), iIdentifier, iKind, std::move(iExtra)};
  // The kind and extra text of one batch's selections are mostly the same: held once, shared.
  if (!_selection.empty()) {
    const VELSelectedObject& previous = _selection.back();
    if (previous.kind == selected.kind) selected.kind = previous.kind;
    if (previous.extra == selected.extra) selected.extra = previous.extra;
  }
  _selection.push_back(std::move(selected));
  return static_cast<int>(_selection.size());
}

HRESULT VELBatchContext::GetXMLForObject(VELBaseUnknown* iObject, VELUnicodeString& oXML) const {
  if (!iObject) return E_FAIL;
  void* queried = nullptr;
  if (FAILED(iObject->QueryInterface(IID_VELIDocId, &queried)) || !queried) return E_FAIL;
  const VELBaseUnknown_var hold = VELBaseUnknown_var::Adopt(static_cast<VELIDocId*>(queried));
  VELUnicodeString text;
  if (FAILED(static_cast<VELIDocId*>(queried)->GetIdentifierText(text))) return E_FAIL;
  oXML = std::move(text);
  return S_OK;
}

HRESULT VELBatchContext::SetObjectReportName(VELBaseUnknown* iObject, VELUnicodeString iName) {
  if (!iObject || iName.IsEmpty()) return E_FAIL;
  const bool selected =
      std::any_of(_selection.begin(), _selection.end(),
                  [iObject](const VELSelectedObject& s) { return SameObject(s.object.get(), iObject); });
  if (!selected) return E_FAIL;
  for (auto& entry : _reportNames) {
    if (SameObject(entry.first.get(), iObject)) {
      entry.second = std::move(iName);
      return S_OK;
    }
  }
  _reportNames.emplace_back(VELBaseUnknown_var(iObject), std::move(iName));
  return S_OK;
}

VELUnicodeString VELBatchContext::GetObjectReportName(const VELBaseUnknown* iObject) const {
  for (const auto& entry : _reportNames) {
    if (SameObject(entry.first.get(), iObject)) return entry.second;
  }
  return {};
}

HRESULT VELBatchContext::AddSessionObjectAndName(VELDocument* iDocument, const VELUnicodeString& iName) {
  if (!iDocument) return E_INVALIDARG;
  ReserveFor(_session, _documents.Size());
  _session.push_back({VELBaseUnknown_var(iDocument), iName});
  return S_OK;
}
