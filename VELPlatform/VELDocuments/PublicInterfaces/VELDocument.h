// VELDocument: an opened document, recorded in the document session.
#pragma once

#include "VELBaseUnknown.h"
#include "VELDocumentsExport.h"
#include "VELIDocId.h"
#include "VELUnicodeString.h"

extern VEL_DOCUMENTS_EXPORT const VELIID IID_VELDocument;

class VEL_DOCUMENTS_EXPORT VELDocument : public VELBaseUnknown {
 public:
  // The document's id with one reference for the caller (null on failure).
  HRESULT GetDocId(VELIDocId*& oDocId) const;
  // The name a person recognises: the file path in native form.
  VELUnicodeString displayName() const;
  // How many locks are held on the document.
  int GetLockCount() const;

  // Documents are made by VELDocumentServices::Open only.
  explicit VELDocument(VELIDocId* iDocId);
  ~VELDocument() override;
  // Answers IID_VELDocument itself; other interfaces come from the dictionary.
  HRESULT QueryInterface(const VELIID& iIID, void** oObject) override;
  using VELBaseUnknown::QueryInterface;
  const VELMetaClass* GetMetaObject() const override;
  static const VELMetaClass* MetaObject();

 private:
  friend class VELDocumentServices;
  friend HRESULT VELLockDocument(VELDocument*);
  friend HRESULT VELUnLockDocument(VELDocument*);
  VELIDocId* _docId;
  int _locks = 0;
};

// Lock and unlock: a count on the session record. Unlocking a document that holds no lock answers E_FAIL
// and leaves the count at 0. A null document answers E_INVALIDARG.
VEL_DOCUMENTS_EXPORT HRESULT VELLockDocument(VELDocument* iDocument);
VEL_DOCUMENTS_EXPORT HRESULT VELUnLockDocument(VELDocument* iDocument);
