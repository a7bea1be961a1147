// Document environments: each turns identifier strings into document ids of its own kind.
#pragma once

#include "VELBaseUnknown.h"
#include "VELDocumentsExport.h"
#include "VELIDocId.h"
#include "VELUnicodeString.h"

extern VEL_DOCUMENTS_EXPORT const VELIID IID_VELIDocEnvironment;

class VEL_DOCUMENTS_EXPORT VELIDocEnvironment : public VELBaseUnknown {
 public:
  virtual VELUnicodeString GetName() const = 0;
  // A document id holding one reference for the caller in oDocId. The "File" environment answers null
  // (and E_INVALIDARG) for an empty identifier, and an id whose IsNull() is 1 for an identifier that cannot
  // name a file (it cannot be translated into a path, see VELOS.h).
  virtual HRESULT GetDocIdFromIdentifier(const VELUnicodeString& iIdentifier, const VELUnicodeString& iType,
                                         VELIDocId*& oDocId) = 0;
};

class VEL_DOCUMENTS_EXPORT VELDocEnvManager {
 public:
  // The environment of that name with one reference for the caller, or null. "File" always exists.
  static VELIDocEnvironment* GetEnvironment(const VELUnicodeString& iName);
};
