// PLMBatchProviderFileAdapter: the "File" provider of the batch framework.
//
// As the OUTPUT provider it copies each document's file into the receiving directory that the directory
// mapping chooses, under the name the renaming rules make, after backing up a file it is about to replace,
// under the replace policy, and reports each outcome as catalog messages. As the INPUT provider it admits
// candidate files, selects documents by their identifier strings and opens them. The host configures it
// through named tags and reaches it through the VELIPLMBatchProvider tie of the implementation subclass.
//
// The member functions that are interface operations are not virtual: the tie calls them directly. The
// virtual table is VELBaseUnknown's, then GetProviderUI (base class), then the two document hooks.
#pragma once

#include "PLMBatchProviderAdapter.h"
#include "PLMBatchProviderFileImplExport.h"
#include "PLMBatchProviderFileSettings.h"
#include "VELIDocEnvironment.h"
#include "VELIFileDescriptor.h"
#include "VELListValVELBaseUnknown_var.h"
#include "VELListValVELUnicodeString.h"
#include "VELRawCollint.h"
#include "VELUnicodeString.h"

class PLMBatchProviderFileComp;
class VELBatchContext;
class VELDocument;
class VELIDocId;

// The settings are a private base, so that every operation reads a setting by its member name
// (_fileReplace, _renameScope, ...) and a copy of the provider copies them in one step.
class PLMBATCH_FILE_EXPORT PLMBatchProviderFileAdapter : public PLMBatchProviderAdapter,
                                                         private PLMBatchProviderFileSettings {
 public:
  PLMBatchProviderFileAdapter();
  // A copy shares the file component and takes its own reference on it; it holds no UI.
  PLMBatchProviderFileAdapter(const PLMBatchProviderFileAdapter& iOther);
  ~PLMBatchProviderFileAdapter() override;
  PLMBatchProviderFileAdapter& operator=(const PLMBatchProviderFileAdapter& iOther);

  // ---- Identity, connection and execution ------------------------------------------------------------
  VELUnicodeString GetPLMBatchProviderName();
  HRESULT SetBatchContext(VELBatchContext* iBatchContext);
  HRESULT IsConnected();
  HRESULT GetConnectionParameters(VELUnicodeString& oParameters);
  HRESULT ConnectwithParameters(const VELUnicodeString& iParameters);
  HRESULT BeforeExecute(VELUnicodeString* ioMessage);
  HRESULT AfterExecute(VELUnicodeString* ioMessage);
  HRESULT LoadDico();
  void SetProviderUI();
  unsigned char IsActivateSaveOptions();

  // ---- Tags ------------------------------------------------------------------------------------------
  int SetParameterValue(VELUnicodeString iTag, VELListValVELUnicodeString iValues, VELUnicodeString* iMessage);
  VELListValVELUnicodeString GetParameterValue(VELUnicodeString iTag, VELUnicodeString* iMessage);
  VELListValVELUnicodeString GetListOfTagParameter();
  VELListValVELUnicodeString GetListOfValuatedTags();

  // ---- Input side ------------------------------------------------------------------------------------
  HRESULT ValidateDoc(VELUnicodeString& ioPath, VELListValVELUnicodeString iListOfDocs, int& oRC,
                      VELUnicodeString* ioReport);
  HRESULT GetDisplayName(VELUnicodeString iPath, VELUnicodeString& oDisplayName, int& oRC,
                         VELUnicodeString* ioReport);
  HRESULT GetDisplayNames(VELListValVELBaseUnknown_var& iDocuments, VELListValVELUnicodeString& oNames,
                          VELUnicodeString* ioReport);
  HRESULT GetExtension(VELUnicodeString iPath, VELUnicodeString& oExtension, int& oRC, VELUnicodeString* ioReport);
  HRESULT SelectObjectsFromXML(VELListValVELUnicodeString iListOfXML, VELUnicodeString* ioMessage);
  HRESULT GetObjectfromXML(const VELListValVELUnicodeString& iListOfXML, VELListPtrVELBaseUnknown& oListOfObjects);
  HRESULT GetXMLforObject(VELBaseUnknown* ipUnk, VELUnicodeString& oXML);
  HRESULT DefineObjectReportPath(VELBaseUnknown* iObject);
  HRESULT OpenDocument(VELBaseUnknown* pObj, VELListValVELBaseUnknown_var& oOpenedDocs, int& oRC,
                       VELUnicodeString& ioReport);
  HRESULT OpenDocuments(VELListValVELBaseUnknown_var& iListOfPLMIds, VELListValVELBaseUnknown_var& oOpenedDocs,
                        VELRawCollint& oListOfRC, VELListValVELUnicodeString& oListOfReports);
  VELIDocEnvironment* GetDocEnvironment();

  // ---- Output side -----------------------------------------------------------------------------------
  VELUnicodeString BuildMappingDirInfo(VELUnicodeString iIn, VELUnicodeString iOut, VELUnicodeString iRes);
  void SplitMappingDirInfo(VELUnicodeString iLine, VELUnicodeString& oIn, VELUnicodeString& oOut,
                           VELUnicodeString& oRes);
  void SetOutputMappingDir(const VELListValVELUnicodeString& iList);
  VELListValVELUnicodeString& GetOutputMappingDir();
  VELUnicodeString GetOutputTargetDir();
  HRESULT SaveDocument(VELBaseUnknown* iDocument, int iModified, int& oRC, VELUnicodeString* ioReport);
  HRESULT ApplyInternalOption(VELUnicodeString& ioDocPath, short& oReplace, short& oBackUp, short& oRC);

 protected:
  // The two document hooks, called through the table so that the implementation subclass decides how
  // documents are opened and access rights asked. Here both answer E_NOTIMPL and touch nothing.
  virtual HRESULT OpenDocumentFiltered(VELIDocId* iDocId, VELDocument*& oDocument, unsigned char iFlag);
  virtual HRESULT GetAccessRightFiltered(VELIFileDescriptor* iDescriptor, int iMode, VELLibStatus& oStatus);

 private:
  void ResetAll();
  VELUnicodeString getAndCreateTargetDir(VELUnicodeString& iPath);
  int CreateDirectoryRecursive(VELUnicodeString& iPath);
  VELUnicodeString GetNewName(VELUnicodeString iName);

  PLMBatchProviderFileSettings& Settings() { return *this; }
  const PLMBatchProviderFileSettings& Settings() const { return *this; }

  friend struct PLMBatchProviderFileAdapterTestAccess;  // the module's tests reach the private steps

  PLMBatchProviderFileComp* _fileComp;
};
