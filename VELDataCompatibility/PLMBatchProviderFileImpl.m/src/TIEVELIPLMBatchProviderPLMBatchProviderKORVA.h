// The tie of VELIPLMBatchProvider on PLMBatchProviderKORVA: the interface object the host holds. Every
// operation is forwarded to the member of the same name of the implementation object, which the tie
// services pick and keep in the tie's fields; the tie itself adds no members.
#pragma once

#include "PLMBatchProviderFileImplExport.h"
#include "VELIPLMBatchProvider.h"
#include "VELMetaClass.h"

// Gives the caller one interface object whose batch operations land on a separate implementation
// object, reached through Impl(). Identity, counting and interface queries are answered by the
// tie. What one call sets, such as the batch context or a tag value, is kept by the implementation
// and used by later calls. A forward declaration is enough because only a pointer to the
// implementation appears below.
class PLMBatchProviderKORVA;

class TIEVELIPLMBatchProviderPLMBatchProviderKORVA : public VELIPLMBatchProvider {
 public:
  TIEVELIPLMBatchProviderPLMBatchProviderKORVA() = default;
  // A copy would duplicate the fields that the tie services manage without having been linked by
  // them.
  TIEVELIPLMBatchProviderPLMBatchProviderKORVA(const TIEVELIPLMBatchProviderPLMBatchProviderKORVA&) = delete;
  TIEVELIPLMBatchProviderPLMBatchProviderKORVA& operator=(
      const TIEVELIPLMBatchProviderPLMBatchProviderKORVA&) = delete;
  ~TIEVELIPLMBatchProviderPLMBatchProviderKORVA() override;

  // ---- Component: the tie services count, query and unlink the tie -----------------------------------
  using VELBaseUnknown::QueryInterface;
  // Declaring this overload hides the inherited ones of the same name, hence the using-declaration
  // above.
  HRESULT QueryInterface(const VELIID& iIID, void** oObject) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  const VELMetaClass* GetMetaObject() const override;

  // ---- VELIPLMBatchProvider, forwarded ----------------------------------------------------------------
  VELIDocEnvironment* GetDocEnvironment() override;
  VELUnicodeString GetPLMBatchProviderName() override;
  HRESULT SetBatchContext(VELBatchContext* iBatchContext) override;
  HRESULT IsConnected() override;
  HRESULT GetConnectionParameters(VELUnicodeString& oParameters) override;
  HRESULT ConnectwithParameters(const VELUnicodeString& iParameters) override;
  // A refused path still returns S_OK; the verdict is in oRC, 0 when accepted. ioPath comes back
  // converted, and that form is looked up in iListOfDocs, so duplicates are found only if the list
  // holds converted paths.
  HRESULT ValidateDoc(VELUnicodeString& ioPath, VELListValVELUnicodeString iListOfDocs, int& oRC,
                      VELUnicodeString* ioReport) override;
  HRESULT GetDisplayName(VELUnicodeString iPath, VELUnicodeString& oDisplayName, int& oRC,
                         VELUnicodeString* ioReport) override;
  // Entries that are not documents are skipped, so positions may not match: document, null,
  // document appends two names, the second for entry 3. An empty list gives E_INVALIDARG.
  HRESULT GetDisplayNames(VELListValVELBaseUnknown_var& iDocuments, VELListValVELUnicodeString& oNames,
                          VELUnicodeString* ioReport) override;
  HRESULT SelectObjectsFromXML(VELListValVELUnicodeString iListOfXML, VELUnicodeString* ioMessage) override;
  HRESULT GetExtension(VELUnicodeString iPath, VELUnicodeString& oExtension, int& oRC,
                       VELUnicodeString* ioReport) override;
  HRESULT OpenDocuments(VELListValVELBaseUnknown_var& iListOfPLMIds,
                        VELListValVELBaseUnknown_var& oOpenedDocs, VELRawCollint& oListOfRC,
                        VELListValVELUnicodeString& oListOfReports) override;
  HRESULT SaveDocument(VELBaseUnknown* iDocument, int iModified, int& oRC,
                       VELUnicodeString* ioReport) override;
  HRESULT GetXMLforObject(VELBaseUnknown* ipUnk, VELUnicodeString& oXML) override;
  HRESULT GetObjectfromXML(const VELListValVELUnicodeString& iListOfXML,
                           VELListPtrVELBaseUnknown& oListOfObjects) override;
  HRESULT DefineObjectReportPath(VELBaseUnknown* iObject) override;
  VELListValVELUnicodeString GetListOfValuatedTags() override;
  VELListValVELUnicodeString GetListOfTagParameter() override;
  VELListValVELUnicodeString GetParameterValue(VELUnicodeString iTag, VELUnicodeString* iMessage) override;
  int SetParameterValue(VELUnicodeString iTag, VELListValVELUnicodeString iValues,
                        VELUnicodeString* iMessage) override;
  HRESULT BeforeExecute(VELUnicodeString* ioMessage) override;
  HRESULT AfterExecute(VELUnicodeString* ioMessage) override;
  // The flags are set to 1 when they apply and otherwise left alone, so the caller must initialise
  // them. Check oRC as well as the result: a failed back-up gives S_OK with oRC 6.
  HRESULT ApplyInternalOption(VELUnicodeString& ioDocPath, short& oReplace, short& oBackUp,
                              short& oRC) override;
  HRESULT LoadDico() override;
  VELIPLMBatchProviderUI* GetProviderUI() override;
  void SetProviderUI() override;

  // The tie's meta class (kind 7, interface "VELIPLMBatchProvider", implementation PLMBatchProviderKORVA),
  // created on first use.
  PLMBATCH_FILE_EXPORT static const VELMetaClass* MetaObject();

 private:
  // Constness stops at the tie: the pointer returned allows changes to the implementation.
  PLMBatchProviderKORVA* Impl() const;
  static ENUMTypeOfClass Kind();
};
