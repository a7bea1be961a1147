#include "VELDocumentServices.h"

#include "VELDocumentSession.h"
#include "VELOS.h"

HRESULT VELDocumentServices::Open(VELIDocId* iDocId, VELDocument*& oDocument, unsigned char /*iFlag*/) {
  oDocument = nullptr;
  if (iDocId == nullptr || iDocId->IsNull() != 0) return E_INVALIDARG;
  VELUnicodeString text;
  if (FAILED(iDocId->GetIdentifierText(text)) || text.IsEmpty()) return E_INVALIDARG;

  // The file is looked at on every opening, so that a file gone since an earlier opening is noticed.
  velos::EntryInfo info;
  if (!velos::GetEntryInfo(text.ToUtf8(), info, velos::AccessChecks::Read).ok()) return E_FAIL;
  if (info.kind != velos::EntryKind::Regular || !info.callerReadable) return E_FAIL;

  return VELDocumentSession::Get().FindOrAdd(text, iDocId, oDocument);
}

HRESULT VELDocumentServices::Remove(VELDocument* iDocument, int /*iMode*/) {
  if (iDocument == nullptr) return E_INVALIDARG;
  if (!VELDocumentSession::Get().Take(iDocument)) return E_FAIL;
  iDocument->_locks = 0;
  iDocument->Release();  // the session's reference
  return S_OK;
}

std::vector<VELDocument*> VELDocumentServices::ListOpen() {
  return VELDocumentSession::Get().List();
}

void VELDocumentServices::CloseAll() {
  for (VELDocument* document : VELDocumentSession::Get().TakeAll()) {
    document->_locks = 0;
    document->Release();
  }
}
