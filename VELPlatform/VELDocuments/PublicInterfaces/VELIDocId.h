// VELIDocId: the identifier of a document. For the "File" environment its identifier text is the path of
// the document's file, exactly as it was given.
#pragma once

#include "VELBaseUnknown.h"
#include "VELDocumentsExport.h"
#include "VELUnicodeString.h"

extern VEL_DOCUMENTS_EXPORT const VELIID IID_VELIDocId;

class VEL_DOCUMENTS_EXPORT VELIDocId : public VELBaseUnknown {
 public:
  virtual HRESULT GetIdentifierText(VELUnicodeString& oText) const = 0;
  // The document type the id was made with (may be empty).
  virtual HRESULT GetDocumentType(VELUnicodeString& oType) const = 0;
  // The name of the environment that made the id ("File").
  virtual VELUnicodeString GetEnvironmentName() const = 0;
};
