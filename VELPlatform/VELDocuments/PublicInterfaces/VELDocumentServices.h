// The document session: the documents that are open in this process.
#pragma once

#include <vector>

#include "VELDocument.h"
#include "VELDocumentsExport.h"
#include "VELIDocId.h"

class VEL_DOCUMENTS_EXPORT VELDocumentServices {
 public:
  // Opens the document of iDocId: its file must be a readable regular file. The session keeps the
  // document (and its reference); oDocument receives it without a reference for the caller. Opening an
  // id whose identifier text is already open answers the same document. iFlag is reserved (0).
  // E_INVALIDARG for a null or empty id, E_FAIL when the file is missing, no regular file or unreadable.
  static HRESULT Open(VELIDocId* iDocId, VELDocument*& oDocument, unsigned char iFlag);
  // Drops a document from the session (its locks go with it). E_FAIL when it is not in the session.
  static HRESULT Remove(VELDocument* iDocument, int iMode);
  // The open documents, in opening order (no references given).
  static std::vector<VELDocument*> ListOpen();
  // Drops every document of the session.
  static void CloseAll();
};
