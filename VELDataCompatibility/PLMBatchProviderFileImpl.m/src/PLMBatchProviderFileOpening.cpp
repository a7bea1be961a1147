// Opening of input documents from their document ids: each opened document is recorded in the batch's
// session under its identifier text, locked, and handed back with a message number and a report text.
#include "PLMBatchInputMessage.h"
#include "PLMBatchProviderFileAdapter.h"
#include "VELBatchContext.h"
#include "VELCatalogs.h"
#include "VELDocument.h"
#include "VELDocumentServices.h"
#include "VELFatalError.h"
#include "VELIDocId.h"
#include "VELTrace.h"

HRESULT PLMBatchProviderFileAdapter::OpenDocument(VELBaseUnknown* pObj,
                                                  VELListValVELBaseUnknown_var& oOpenedDocs, int& oRC,
                                                  VELUnicodeString& ioReport) {
  if (BatchTrace.IsActive()) BatchTraceEnter("File:OpenDocument: Open a VELDocument File");
  // The output provider of a batch never reads its documents.
  if (_batchCtxt != nullptr && _batchCtxt->GetPLMBatchOutProviderName() == "File") {
    if (BatchTrace.IsActive()) {
      BatchTraceError(
          "File:OpenDocument: \"File\" Provider is an Output Provider. Its trying to Open object which is "
          "not "
          "permitted");
    }
    return E_FAIL;
  }
  VELCheck(pObj != nullptr, "pObj != NULL");

  oRC = 0;
  VELDocument* document = nullptr;
  VELUnicodeString name = "";
  // The object is a document id; one of another kind reaches the hook as no id at all, and the open fails.
  VELIDocId* docId = dynamic_cast<VELIDocId*>(pObj);
  HRESULT result = OpenDocumentFiltered(docId, document, 0);
  if (docId != nullptr) docId->GetIdentifierText(name);

  if (FAILED(result) || document == nullptr) {
    result = E_FAIL;
    oRC = PLMBatchInputMessage::kOpenFailed;
    // A document handed back by a failed open leaves the session at once and is not handed on.
    if (document != nullptr) {
      VELDocumentServices::Remove(document, 0);
      document = nullptr;
    }
    ioReport.Append(read_errmsg(PLMBatchInputMessage::kOpenFailed, 1, &name));
  } else if (_batchCtxt != nullptr) {
    _batchCtxt->AddSessionObjectAndName(document, name);
  }

  // The session owns the document; the handle takes a reference of its own.
  oOpenedDocs.Append(VELBaseUnknown_var(document));
  if (document != nullptr) VELLockDocument(document);

  if (result == S_OK) {
    if (BatchTrace.IsActive()) BatchTraceLeave("File:OpenDocument: Open <%s>", name.ConvertToChar());
  } else if (BatchTrace.IsActive()) {
    BatchTraceError("File:OpenDocument-Fails");
  }
  return result;
}

HRESULT PLMBatchProviderFileAdapter::OpenDocuments(VELListValVELBaseUnknown_var& iListOfPLMIds,
                                                   VELListValVELBaseUnknown_var& oOpenedDocs,
                                                   VELRawCollint& oListOfRC,
                                                   VELListValVELUnicodeString& oListOfReports) {
  if (BatchTrace.IsActive()) BatchTraceEnter("File:OpenDocuments: Open several VELDocument File");
  HRESULT lastFailure = S_OK;
  VELCheck(iListOfPLMIds.Size() != 0, "iListOfPLMIds.Size()");
  VELCheck(_batchCtxt != nullptr, "_batchCtxt != NULL");

  const int count = iListOfPLMIds.Size();
  for (int i = 1; i <= count; ++i) {
    if (BatchTrace.IsActive()) BatchTraceLog("File:OpenDocuments Processing Object [%d]", i);
    VELListValVELBaseUnknown_var opened;
    int number = 0;
    VELUnicodeString report = "";
    const HRESULT result = OpenDocument(iListOfPLMIds[i].get(), opened, number, report);
    oOpenedDocs.Append(opened);
    oListOfRC.Append(number);
    oListOfReports.Append(report);
    if (FAILED(result)) lastFailure = result;
  }

  if (BatchTrace.IsActive()) BatchTraceLeave("File:OpenDocuments returns [%d]", lastFailure);
  return lastFailure;
}

VELIDocEnvironment* PLMBatchProviderFileAdapter::GetDocEnvironment() {
  if (BatchTrace.IsActive()) BatchTraceLog("File:GetDocEnvironement for File");
  return VELDocEnvManager::GetEnvironment("File");
}
