/*
 * Implements a document that holds one reference on its id, and the two functions that lock and
 * unlock it. The lock count is a field of the document, but it is read and changed here only
 * inside the session's WithRecord, so the session's mutex guards it and a document outside the
 * session is turned away.
 */
#include "VELDocument.h"

#include <string>

#include "VELDocumentSession.h"
#include "VELDocumentsMeta.h"
#include "VELOS.h"

VELDocument::VELDocument(VELIDocId* iDocId) : _docId(iDocId) {
  if (_docId != nullptr) _docId->AddRef();
}

VELDocument::~VELDocument() {
  if (_docId != nullptr) _docId->Release();
}

HRESULT VELDocument::GetDocId(VELIDocId*& oDocId) const {
  oDocId = _docId;
  if (oDocId == nullptr) return E_FAIL;
  oDocId->AddRef();
  return S_OK;
}

VELUnicodeString VELDocument::displayName() const {
  if (_docId == nullptr) return {};
  VELUnicodeString identifier;
  _docId->GetIdentifierText(identifier);
  std::string native;
  // A failed translation is not reported: the identifier is then shown as it was given. Otherwise
  // the native form of the path is shown.
  if (!velos::ToNative(identifier.ToUtf8(), native).ok()) return identifier;
  return VELUnicodeString(std::string_view(native));
}

int VELDocument::GetLockCount() const {
  // The count lives on the session record: a document out of the session holds no lock.
  int count = 0;
  VELDocumentSession::Get().WithRecord(this, [&] { count = _locks; });
  return count;
}

HRESULT VELDocument::QueryInterface(const VELIID& iIID, void** oObject) {
  return veldoc::QueryOwnInterface<VELDocument>(this, IID_VELDocument, iIID, oObject);
}

const VELMetaClass* VELDocument::GetMetaObject() const {
  return MetaObject();
}

const VELMetaClass* VELDocument::MetaObject() {
  static const VELMetaClass* const meta = veldoc::ComponentMeta("VELDocument", sizeof(VELDocument));
  return meta;
}

HRESULT VELLockDocument(VELDocument* iDocument) {
  if (iDocument == nullptr) return E_INVALIDARG;
  // The session compares the pointer only by address, so the count is not touched when the
  // document has already left the session; E_FAIL is the answer then.
  const bool open = VELDocumentSession::Get().WithRecord(iDocument, [&] { ++iDocument->_locks; });
  return open ? S_OK : E_FAIL;
}

HRESULT VELUnLockDocument(VELDocument* iDocument) {
  if (iDocument == nullptr) return E_INVALIDARG;
  bool unlocked = false;
  VELDocumentSession::Get().WithRecord(iDocument, [&] {
    // The count stops at zero. An unlock without a matching lock gives E_FAIL, the same answer as
    // for a document outside the session.
    if (iDocument->_locks > 0) {
      --iDocument->_locks;
      unlocked = true;
    }
  });
  return unlocked ? S_OK : E_FAIL;
}
