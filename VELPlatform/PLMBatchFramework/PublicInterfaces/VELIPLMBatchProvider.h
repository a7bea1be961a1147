// VELIPLMBatchProvider: the provider interface through which the host drives a provider. Its 26
// operations, in this order, are those of the table of virtual operations after VELBaseUnknown's.
#pragma once

#include "PLMBatchFrameworkExport.h"
#include "VELBaseUnknown.h"
#include "VELIDocEnvironment.h"
#include "VELListValVELBaseUnknown_var.h"
#include "VELListValVELUnicodeString.h"
#include "VELRawCollint.h"
#include "VELUnicodeString.h"

// Abstract contract between a batch host and a provider: a concrete provider has to define every
// pure virtual operation before it can be instantiated. Shared settings reach it through the
// VELBatchContext it is given, documents pass as paths, XML texts or objects, and results come
// back through reference parameters beside the HRESULT. The classes used here only through
// pointers are just declared, which keeps their headers out of each includer.
class VELBatchContext;
class VELIPLMBatchProviderUI;
class VELMetaClass;

extern VEL_BATCH_EXPORT const VELIID IID_VELIPLMBatchProvider;

// Compiled callers reach an operation by its position in the virtual table, so inserting, removing
// or reordering one breaks modules built against the earlier layout until all are rebuilt
// together.
class VEL_BATCH_EXPORT VELIPLMBatchProvider : public VELBaseUnknown {
 public:
  virtual VELIDocEnvironment* GetDocEnvironment() = 0;
  virtual VELUnicodeString GetPLMBatchProviderName() = 0;
  // PLMBatchProviderAdapter holds its context without owning it, so for a provider built on that
  // class the context has to outlive its use.
  virtual HRESULT SetBatchContext(VELBatchContext* iBatchContext) = 0;
  virtual HRESULT IsConnected() = 0;
  virtual HRESULT GetConnectionParameters(VELUnicodeString& oParameters) = 0;
  virtual HRESULT ConnectwithParameters(const VELUnicodeString& iParameters) = 0;
  virtual HRESULT ValidateDoc(VELUnicodeString& ioPath, VELListValVELUnicodeString iListOfDocs, int& oRC,
                              VELUnicodeString* ioReport) = 0;
  virtual HRESULT GetDisplayName(VELUnicodeString iPath, VELUnicodeString& oDisplayName, int& oRC,
                                 VELUnicodeString* ioReport) = 0;
  virtual HRESULT GetDisplayNames(VELListValVELBaseUnknown_var& iDocuments,
                                  VELListValVELUnicodeString& oNames, VELUnicodeString* ioReport) = 0;
  virtual HRESULT SelectObjectsFromXML(VELListValVELUnicodeString iListOfXML,
                                       VELUnicodeString* ioMessage) = 0;
  virtual HRESULT GetExtension(VELUnicodeString iPath, VELUnicodeString& oExtension, int& oRC,
                               VELUnicodeString* ioReport) = 0;
  virtual HRESULT OpenDocuments(VELListValVELBaseUnknown_var& iListOfPLMIds,
                                VELListValVELBaseUnknown_var& oOpenedDocs, VELRawCollint& oListOfRC,
                                VELListValVELUnicodeString& oListOfReports) = 0;
  // The host calls BeginSave on the context before this and TakeSave after it. With iModified 0
  // and "File_Save_nonmodified_Doc" not "Yes", the rule of PLMBatchStopsNonModified leaves the
  // document unwritten.
  virtual HRESULT SaveDocument(VELBaseUnknown* iDocument, int iModified, int& oRC,
                               VELUnicodeString* ioReport) = 0;
  virtual HRESULT GetXMLforObject(VELBaseUnknown* ipUnk, VELUnicodeString& oXML) = 0;
  virtual HRESULT GetObjectfromXML(const VELListValVELUnicodeString& iListOfXML,
                                   VELListPtrVELBaseUnknown& oListOfObjects) = 0;
  virtual HRESULT DefineObjectReportPath(VELBaseUnknown* iObject) = 0;
  virtual VELListValVELUnicodeString GetListOfValuatedTags() = 0;
  virtual VELListValVELUnicodeString GetListOfTagParameter() = 0;
  virtual VELListValVELUnicodeString GetParameterValue(VELUnicodeString iTag, VELUnicodeString* iMessage) = 0;
  virtual int SetParameterValue(VELUnicodeString iTag, VELListValVELUnicodeString iValues,
                                VELUnicodeString* iMessage) = 0;
  virtual HRESULT BeforeExecute(VELUnicodeString* ioMessage) = 0;
  virtual HRESULT AfterExecute(VELUnicodeString* ioMessage) = 0;
  // The status answered is a PLMBatchSaveOptionStatus value, for example 4 when the target
  // directory cannot be written or 6 when backing up a present file failed.
  virtual HRESULT ApplyInternalOption(VELUnicodeString& ioDocPath, short& oReplace, short& oBackUp,
                                      short& oRC) = 0;
  virtual HRESULT LoadDico() = 0;
  virtual VELIPLMBatchProviderUI* GetProviderUI() = 0;
  virtual void SetProviderUI() = 0;

  static const VELMetaClass* MetaObject();
};
