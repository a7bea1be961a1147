// Selection of documents from their identifier strings (file paths), and the way back from an object to its
// identifier string and report name.
#include "PLMBatchErrorServices.h"
#include "PLMBatchFileServices.h"
#include "PLMBatchInfraServices.h"
#include "PLMBatchProviderFileAdapter.h"
#include "PLMBatchProviderFileModuleState.h"
#include "VELBatchContext.h"
#include "VELCatalogs.h"
#include "VELErrorManager.h"
#include "VELFatalError.h"
#include "VELIPLMBatchProviderUI.h"
#include "VELPath.h"
#include "VELTrace.h"

namespace {

const char* const kCatalog = "VELErrorReporter_PLMBATCH";

// The document type of an identifier, taken from it as from a path.
VELUnicodeString DocumentTypeOf(const VELUnicodeString& iIdentifier) {
  VELUnicodeString type = PLMBatchInfraServices::GetRealExtension(iIdentifier);
  if (type.IsEmpty()) PLMBatchInfraServices::GetFileExtension(iIdentifier, type);
  return type;
}

VELUnicodeString CatalogText(const char* iKey, const VELUnicodeString* iParameter) {
  return read_catalog(VELString(iKey), VELString(kCatalog), iParameter, 1);
}

VELUnicodeString Number(int iValue) {
  VELUnicodeString text;
  text.ConvertNumToString(iValue, "%d");
  return text;
}

// Tells the batch which identifiers were not retrieved, and hands the notification's code and HTML text to
// the batch as its return code. Nothing retrieved at all is fatal; some missing is a warning.
void NotifyNotRetrieved(VELBatchContext& ioContext, VELErrorManager& ioManager, int iTotal,
                        const VELListValVELUnicodeString& iNotRetrieved) {
  const int missing = iNotRetrieved.Size();
  const bool nothingRetrieved = iTotal != 0 && missing == iTotal;

  VELUnicodeString name;
  VELUnicodeString mainText;
  VELUnicodeString label;
  if (nothingRetrieved) {
    name = "NoObjectsRetrieved";
    const VELUnicodeString count = Number(missing);
    mainText = CatalogText("Fatal_PLMBATCH_NoObjectsRetrieved.LongHelp1", &count);
  } else {
    name = "ObjectsNotRetrieved";
    const VELUnicodeString counts = Number(missing) + "/" + Number(iTotal);
    mainText = CatalogText("Warning_PLMBATCH_ObjectsNotRetrieved.LongHelp1", &counts);
    label = CatalogText("Warning_PLMBATCH_ObjectsNotRetrieved.ObjectXMLIdentifier", nullptr);
  }

  VELListValVELUnicodeString kinds;
  VELListValVELUnicodeString extras;
  VELListValVELUnicodeString texts;
  kinds.Append("LongHelp");
  extras.Append("");
  texts.Append(mainText);
  for (int i = 1; i <= missing; ++i) {
    kinds.Append("LongHelp");
    extras.Append("");
    texts.Append("<BR>" + label + iNotRetrieved[i]);
  }

  int code = 0;
  PLMBatchErrorServices::SetErrorNotif(&ioManager, name, code, kinds, extras, texts, nullptr, 0);
  ioContext.SetReturnCode(code, ioManager.GetLastHTMLMessage());
}

}  // namespace

HRESULT PLMBatchProviderFileAdapter::SelectObjectsFromXML(VELListValVELUnicodeString iListOfXML,
                                                          VELUnicodeString* /*ioMessage*/) {
  VELCheck(_batchCtxt != nullptr, "_batchCtxt!=NULL");
  VELIDocEnvironment* environment = GetDocEnvironment();
  if (environment == nullptr) return E_FAIL;
  const VELBaseUnknown_var environmentHold = VELBaseUnknown_var::Adopt(environment);

  const int total = iListOfXML.Size();
  VELListValVELUnicodeString notRetrieved;
  if (VELIPLMBatchProviderUI* ui = GetProviderUI()) ui->NotifySelectionStart();

  for (int i = 1; i <= iListOfXML.Size(); ++i) {
    VELIDocId* docId = nullptr;
    environment->GetDocIdFromIdentifier(iListOfXML[i], DocumentTypeOf(iListOfXML[i]), docId);
    const VELBaseUnknown_var docIdHold = VELBaseUnknown_var::Adopt(docId);
    if (docId == nullptr || docId->IsNull() != 0) {
      if (BatchTrace.IsActive())
        BatchTraceWarning("File:SelectObjectsFromXML-Conversion InternalName->DocId Null");
      continue;
    }

    // The provider's own copy of the list takes the converted form, which is what the selection records.
    iListOfXML[i] = PLMBatchFileServices::XXXConvertName(iListOfXML[i], _batchCtxt, 0);
    const VELUnicodeString& converted = iListOfXML[i];
    int state = 0;
    const HRESULT fileCheck = PLMBatchInfraServices::CheckIfFile(converted, state, 0, 0);
    const bool retrieved = SUCCEEDED(fileCheck) && state != 0;
    if (!retrieved) notRetrieved.Append(converted);
    // Missing files are selected too; they only get a report name besides.
    _batchCtxt->AddSelectedObject(docId, converted, "FlatQueryResult", "");
    if (!retrieved) DefineObjectReportPath(docId);
  }

  VELErrorManager* manager = _batchCtxt->GetErrorManager();
  if (manager != nullptr && notRetrieved.Size() != 0)
    NotifyNotRetrieved(*_batchCtxt, *manager, total, notRetrieved);
  return S_OK;
}

HRESULT PLMBatchProviderFileAdapter::GetObjectfromXML(const VELListValVELUnicodeString& iListOfXML,
                                                      VELListPtrVELBaseUnknown& oListOfObjects) {
  VELCheck(_batchCtxt != nullptr, "_batchCtxt!=NULL");
  VELIDocEnvironment* environment = GetDocEnvironment();
  if (environment == nullptr) {
    if (BatchTrace.IsActive()) BatchTraceWarning("File:GetObjectfromXML KO - no DocEnv");
    return E_FAIL;
  }
  const VELBaseUnknown_var environmentHold = VELBaseUnknown_var::Adopt(environment);

  for (int i = 1; i <= iListOfXML.Size(); ++i) {
    const VELUnicodeString& identifier = iListOfXML[i];
    VELIDocId* docId = nullptr;
    environment->GetDocIdFromIdentifier(identifier, DocumentTypeOf(identifier), docId);
    if (docId == nullptr) {
      if (BatchTrace.IsActive()) {
        BatchTraceWarning("File:GetObjectfromXML <%s> KO - No DocId ", identifier.ConvertToChar());
      }
    } else if (docId->IsNull() != 0) {
      if (BatchTrace.IsActive()) {
        BatchTraceWarning("File:GetObjectfromXML <%s> KO - DocId NULL", identifier.ConvertToChar());
      }
      docId->Release();
    } else {
      // The reference the conversion handed back passes to the caller with the pointer.
      oListOfObjects.Append(docId);
      if (BatchTrace.IsActive()) BatchTraceLog("File:GetObjectfromXML <%s> OK", identifier.ConvertToChar());
    }
  }
  return S_OK;
}

HRESULT PLMBatchProviderFileAdapter::GetXMLforObject(VELBaseUnknown* ipUnk, VELUnicodeString& oXML) {
  oXML = "";
  VELCheck(ipUnk != nullptr, "ipUnk != NULL");
  void* queried = nullptr;
  if (SUCCEEDED(ipUnk->QueryInterface(IID_VELIDocId, &queried)) && queried != nullptr) {
    VELIDocId* docId = static_cast<VELIDocId*>(queried);
    const VELBaseUnknown_var docIdHold = VELBaseUnknown_var::Adopt(docId);
    docId->GetIdentifierText(oXML);
  }
  if (oXML.IsEmpty()) {
    if (BatchTrace.IsActive()) BatchTraceWarning("File:GetXMLforObject null xml string");
    return E_FAIL;
  }
  if (BatchTrace.IsActive()) BatchTraceLog("File:GetXMLforObject <%s>", oXML.ConvertToChar());
  return S_OK;
}

HRESULT PLMBatchProviderFileAdapter::DefineObjectReportPath(VELBaseUnknown* iObject) {
  if (_batchCtxt == nullptr) return E_FAIL;
  if (BatchTrace.IsActive()) BatchTraceLog("File:DefineObjectReportPath");
  VELUnicodeString identifier;
  _batchCtxt->GetXMLForObject(iObject, identifier);
  // The identifier is the id's text as the host gave it, which may use forward slashes (a native path):
  // they separate too, so that the report name is the file name alone.
  VELUnicodeString directory = "";
  VELUnicodeString name = "";
  VELSplitPathEx(&identifier, &directory, &name);
  PLMBatchFileServices::XXXHandleDuplicateFileName(_batchCtxt->GetListOfDoc(), name, duplicateNameCounter, 1,
                                                   0);
  return _batchCtxt->SetObjectReportName(iObject, name);
}
