// Registration of the File provider with the object modeler: the implementation class and the companion
// component with their meta classes, the tie of VELIPLMBatchProvider, its creation function, and the
// module object that makes the registration entry known when the module is loaded.
#include "PLMBatchProviderFileRegistration.h"

#include <atomic>

#include "PLMBatchProviderFileComp.h"
#include "PLMBatchProviderKORVA.h"
#include "TIEVELIPLMBatchProviderPLMBatchProviderKORVA.h"
#include "VELDictionary.h"
#include "VELDocumentServices.h"
#include "VELIFileDescriptor.h"
#include "VELOMModule.h"
#include "VELOMSection.h"
#include "VELTieServices.h"
#include "VELTrace.h"

namespace {

using qzy::internal::OnFirstUse;

constexpr const char* kFramework = "VELDataCompatibility";

// Neither class adds members: their instances are their base part.
static_assert(sizeof(PLMBatchProviderKORVA) == sizeof(PLMBatchProviderFileAdapter));
// CreateProviderMeta and CreateFileCompMeta hand these same sizes to the object modeler, so a data
// member added to either class stops the build here before the assumption can go wrong unnoticed.
static_assert(sizeof(PLMBatchProviderFileComp) == sizeof(VELBaseUnknown));

// The module-wide meta classes, null until first asked for, then kept until the module is unloaded.
std::atomic<const VELMetaClass*> gProviderMeta{nullptr};
std::atomic<const VELMetaClass*> gFileCompMeta{nullptr};
// Separate from the provider's entry because the two differ in type of class: Kind() reads the tie
// type from this one, while the creation function reads the provider's id and type from
// gProviderMeta's.
std::atomic<const VELMetaClass*> gTieMeta{nullptr};

// The module-wide component slot handed by reference to Tie_Construct; only the tie services use it.
VELBaseUnknown* gModuleComponent = nullptr;

// Passed to OnFirstUse as a function, so nothing is created until the provider's MetaObject is
// first called. The base argument is null here, where the companion component passes the meta
// object of VELBaseUnknown.
const VELMetaClass* CreateProviderMeta() {
  return qzy::internal::fct_RetrieveMetaObject("PLMBatchProviderKORVA", TypeOfClass_Implementation, nullptr,
                                               "PLMBatchProviderKORVALateType", kFramework,
                                               sizeof(PLMBatchProviderKORVA));
}

const VELMetaClass* CreateFileCompMeta() {
  return qzy::internal::fct_RetrieveMetaObject("PLMBatchProviderFileComp", TypeOfClass_Component,
                                               VELBaseUnknown::MetaObject(), "VELNull", kFramework,
                                               sizeof(PLMBatchProviderFileComp));
}

// Asks for the interface's and the provider's meta classes first, so the first request for the
// tie's may also create the provider's. The reverse must not happen: CreateProviderMeta may not
// ask for the tie, or the two first uses would wait on each other's result.
const VELMetaClass* CreateTieMeta() {
  return qzy::internal::Tie_InitMetaObject(IID_VELIPLMBatchProvider, "VELIPLMBatchProvider",
                                           VELIPLMBatchProvider::MetaObject(),
                                           PLMBatchProviderKORVA::MetaObject(), TypeOfClass_Tie);
}

// The implementation object the tie services ask for: a new provider, or null when the memory cannot be had.
VELBaseUnknown* CreateProviderImpl() {
  auto* provider = new PLMBatchProviderKORVA;
  if (!provider) return nullptr;
  if (BatchTrace.IsActive()) BatchTraceLog("File:PLMBatchProviderKORVA Ctor");
  return provider;
}

// Declared ahead of its body because the three definitions depend on each other in a ring: the
// registration entry takes this function's address, and the function returns the address of the
// module object defined after that entry.
VELOMModule* RegisterProviderTie();

// The one registration entry of the module, and the module object built from the section's bounds.
VEL_OM_REGISTRATION_ENTRY const VELRegistrationEntry kRegisterProviderTieEntry = &RegisterProviderTie;
VELOMModule gProviderModule(VELOMModuleSectionInfo());

// Reached through the registration entry, not called by name. It ties the provider to the
// interface by registering the creation function for that pair; no provider or tie object is made
// here, that waits until the creation function is called.
VELOMModule* RegisterProviderTie() {
  const VELMetaClass* interfaceMeta = VELIPLMBatchProvider::MetaObject();
  // Creates the provider's meta class if nothing asked for it earlier. The tie's own meta class is
  // not needed for registration and first appears when a tie is created.
  const VELMetaClass* providerMeta = PLMBatchProviderKORVA::MetaObject();
  // A pair registered before keeps its first entry; either way the dictionary knows the tie.
  VELFillDictionary::Register(providerMeta, interfaceMeta,
                              &CreateTIEVELIPLMBatchProviderPLMBatchProviderKORVA, nullptr, 1);
  return &gProviderModule;
}

}  // namespace

// ---- PLMBatchProviderKORVA ------------------------------------------------------------------------------

PLMBatchProviderKORVA::~PLMBatchProviderKORVA() {
  if (BatchTrace.IsActive()) BatchTraceLog("File:~PLMBatchProviderKORVA Dtor");
}

// Static, so that registration and tie creation can ask for the meta class before a provider
// exists. GetMetaObject, IsA and IsAKindOf go through it as well, so all of them answer from the
// same meta class.
const VELMetaClass* PLMBatchProviderKORVA::MetaObject() {
  return OnFirstUse(gProviderMeta, &CreateProviderMeta);
}

const VELMetaClass* PLMBatchProviderKORVA::GetMetaObject() const {
  return MetaObject();
}

// Takes the name from the meta class rather than repeating the literal, so that it cannot drift
// from the name the class was created with.
const char* PLMBatchProviderKORVA::IsA() const {
  return MetaObject()->GetClassName();
}

int PLMBatchProviderKORVA::IsAKindOf(const char* iClassName) const {
  return MetaObject()->IsAKindOf(iClassName);
}

// The hook that OpenDocument calls with flag 0. An object that is not a document id arrives here
// as a null iDocId and is passed on unchanged; OpenDocument then treats a failure code and a null
// document alike, as a failed open.
HRESULT PLMBatchProviderKORVA::OpenDocumentFiltered(VELIDocId* iDocId, VELDocument*& oDocument,
                                                    unsigned char iFlag) {
  return VELDocumentServices::Open(iDocId, oDocument, iFlag);
}

HRESULT PLMBatchProviderKORVA::GetAccessRightFiltered(VELIFileDescriptor* iDescriptor, int iMode,
                                                      VELLibStatus& oStatus) {
  // A null descriptor fails before oStatus is touched, so a caller must test the result before it
  // reads the status.
  if (iDescriptor == nullptr) return E_FAIL;
  return iDescriptor->GetAccessRight(iMode, oStatus);
}

// ---- PLMBatchProviderFileComp ---------------------------------------------------------------------------

PLMBatchProviderFileComp::~PLMBatchProviderFileComp() = default;

// RegisterProviderTie makes no dictionary entry for the companion; its meta class comes into being
// at the first call of this method or of one of the three below that use it.
const VELMetaClass* PLMBatchProviderFileComp::MetaObject() {
  return OnFirstUse(gFileCompMeta, &CreateFileCompMeta);
}

const VELMetaClass* PLMBatchProviderFileComp::GetMetaObject() const {
  return MetaObject();
}

const char* PLMBatchProviderFileComp::IsA() const {
  return MetaObject()->GetClassName();
}

int PLMBatchProviderFileComp::IsAKindOf(const char* iClassName) const {
  return MetaObject()->IsAKindOf(iClassName);
}

// ---- The tie --------------------------------------------------------------------------------------------

using TIEProvider = TIEVELIPLMBatchProviderPLMBatchProviderKORVA;

const VELMetaClass* TIEProvider::MetaObject() {
  return OnFirstUse(gTieMeta, &CreateTieMeta);
}

// The type of class that AddRef, Release and the destructor hand to the tie services. It is read
// from the tie's meta class, created as TypeOfClass_Tie, and not from the implementation's, whose
// type is TypeOfClass_Implementation.
ENUMTypeOfClass TIEProvider::Kind() {
  return MetaObject()->GetTypeOfClass();
}

// An unchecked downcast: it holds only while _impl points to a PLMBatchProviderKORVA, the class
// CreateProviderImpl makes. The forwarding methods below use the result without a null test, so
// they may be called only on a tie that was constructed successfully.
PLMBatchProviderKORVA* TIEProvider::Impl() const {
  return static_cast<PLMBatchProviderKORVA*>(_impl);
}

// Runs on two paths: from Release when the tie services ask for deletion, and from the creation
// function when Tie_Construct has failed. Tie_Destruct therefore also receives ties whose
// construction was not completed.
TIEProvider::~TIEVELIPLMBatchProviderPLMBatchProviderKORVA() {
  qzy::internal::Tie_Destruct(this, Kind());
}

HRESULT TIEProvider::QueryInterface(const VELIID& iIID, void** oObject) {
  return qzy::internal::Tie_Query(this, MetaObject(), 1, iIID, oObject);
}

// The services get the implementation object together with the address of the tie's own count, and
// the answer is theirs; _refCount is not changed directly here.
unsigned long TIEProvider::AddRef() {
  return qzy::internal::Tie_AddRef(_impl, Kind(), &_refCount);
}

// The tie services decide when the tie ends: they get mustDelete as 0 and set it when the tie is
// to go. A tie must therefore be created with new, as the creation function does, and never live
// on the stack or inside another object.
unsigned long TIEProvider::Release() {
  int mustDelete = 0;
  const unsigned long count = qzy::internal::Tie_Release(&mustDelete, this, Kind());
  // The destructor calls Tie_Destruct, so this must come after Tie_Release has finished with the
  // tie. From here on no member may be touched; the value returned is a local taken beforehand.
  if (mustDelete) delete this;
  return count;
}

const VELMetaClass* TIEProvider::GetMetaObject() const {
  return MetaObject();
}

// Arguments taken by value reach the member as fresh copies of the tie's own; the tie's copies go when the
// member returns. GetProviderUI is the one operation dispatched through the object's table.

VELIDocEnvironment* TIEProvider::GetDocEnvironment() {
  return Impl()->GetDocEnvironment();
}

VELUnicodeString TIEProvider::GetPLMBatchProviderName() {
  return Impl()->GetPLMBatchProviderName();
}

HRESULT TIEProvider::SetBatchContext(VELBatchContext* iBatchContext) {
  return Impl()->SetBatchContext(iBatchContext);
}

HRESULT TIEProvider::IsConnected() {
  return Impl()->IsConnected();
}

HRESULT TIEProvider::GetConnectionParameters(VELUnicodeString& oParameters) {
  return Impl()->GetConnectionParameters(oParameters);
}

HRESULT TIEProvider::ConnectwithParameters(const VELUnicodeString& iParameters) {
  return Impl()->ConnectwithParameters(iParameters);
}

HRESULT TIEProvider::ValidateDoc(VELUnicodeString& ioPath, VELListValVELUnicodeString iListOfDocs, int& oRC,
                                 VELUnicodeString* ioReport) {
  return Impl()->ValidateDoc(ioPath, iListOfDocs, oRC, ioReport);
}

HRESULT TIEProvider::GetDisplayName(VELUnicodeString iPath, VELUnicodeString& oDisplayName, int& oRC,
                                    VELUnicodeString* ioReport) {
  return Impl()->GetDisplayName(iPath, oDisplayName, oRC, ioReport);
}

HRESULT TIEProvider::GetDisplayNames(VELListValVELBaseUnknown_var& iDocuments,
                                     VELListValVELUnicodeString& oNames, VELUnicodeString* ioReport) {
  return Impl()->GetDisplayNames(iDocuments, oNames, ioReport);
}

HRESULT TIEProvider::SelectObjectsFromXML(VELListValVELUnicodeString iListOfXML,
                                          VELUnicodeString* ioMessage) {
  return Impl()->SelectObjectsFromXML(iListOfXML, ioMessage);
}

HRESULT TIEProvider::GetExtension(VELUnicodeString iPath, VELUnicodeString& oExtension, int& oRC,
                                  VELUnicodeString* ioReport) {
  return Impl()->GetExtension(iPath, oExtension, oRC, ioReport);
}

// The adapter checks that the id list is not empty and that a batch context is set. It appends one
// number and one report per id and answers the last failure: with three ids of which only the
// second fails, the result is a failure although two documents were opened and locked.
HRESULT TIEProvider::OpenDocuments(VELListValVELBaseUnknown_var& iListOfPLMIds,
                                   VELListValVELBaseUnknown_var& oOpenedDocs, VELRawCollint& oListOfRC,
                                   VELListValVELUnicodeString& oListOfReports) {
  return Impl()->OpenDocuments(iListOfPLMIds, oOpenedDocs, oListOfRC, oListOfReports);
}

// S_OK does not prove that a file was written: a write mode other than 2, a non-modified document
// held back by the configuration and an unchanged target answer it too. The provider and
// write-mode checks return before oRC is set to 0, so the caller should initialise it. A null
// ioReport is accepted and just drops the messages.
HRESULT TIEProvider::SaveDocument(VELBaseUnknown* iDocument, int iModified, int& oRC,
                                  VELUnicodeString* ioReport) {
  return Impl()->SaveDocument(iDocument, iModified, oRC, ioReport);
}

HRESULT TIEProvider::GetXMLforObject(VELBaseUnknown* ipUnk, VELUnicodeString& oXML) {
  return Impl()->GetXMLforObject(ipUnk, oXML);
}

HRESULT TIEProvider::GetObjectfromXML(const VELListValVELUnicodeString& iListOfXML,
                                      VELListPtrVELBaseUnknown& oListOfObjects) {
  return Impl()->GetObjectfromXML(iListOfXML, oListOfObjects);
}

HRESULT TIEProvider::DefineObjectReportPath(VELBaseUnknown* iObject) {
  return Impl()->DefineObjectReportPath(iObject);
}

VELListValVELUnicodeString TIEProvider::GetListOfValuatedTags() {
  return Impl()->GetListOfValuatedTags();
}

VELListValVELUnicodeString TIEProvider::GetListOfTagParameter() {
  return Impl()->GetListOfTagParameter();
}

VELListValVELUnicodeString TIEProvider::GetParameterValue(VELUnicodeString iTag, VELUnicodeString* iMessage) {
  return Impl()->GetParameterValue(iTag, iMessage);
}

int TIEProvider::SetParameterValue(VELUnicodeString iTag, VELListValVELUnicodeString iValues,
                                   VELUnicodeString* iMessage) {
  return Impl()->SetParameterValue(iTag, iValues, iMessage);
}

HRESULT TIEProvider::BeforeExecute(VELUnicodeString* ioMessage) {
  return Impl()->BeforeExecute(ioMessage);
}

HRESULT TIEProvider::AfterExecute(VELUnicodeString* ioMessage) {
  return Impl()->AfterExecute(ioMessage);
}

HRESULT TIEProvider::ApplyInternalOption(VELUnicodeString& ioDocPath, short& oReplace, short& oBackUp,
                                         short& oRC) {
  return Impl()->ApplyInternalOption(ioDocPath, oReplace, oBackUp, oRC);
}

HRESULT TIEProvider::LoadDico() {
  return Impl()->LoadDico();
}

VELIPLMBatchProviderUI* TIEProvider::GetProviderUI() {
  return Impl()->GetProviderUI();
}

void TIEProvider::SetProviderUI() {
  Impl()->SetProviderUI();
}

// ---- Exports --------------------------------------------------------------------------------------------

VELBaseUnknown* CreateTIEVELIPLMBatchProviderPLMBatchProviderKORVA(VELBaseUnknown* iComponent,
                                                                   VELBaseUnknown* iSecond) {
  // Asked before anything is allocated, so a component already tied for this interface costs no
  // new tie and no new provider.
  if (VELBaseUnknown* existing = qzy::internal::Tie_Link(iComponent, iSecond, IID_VELIPLMBatchProvider)) {
    return existing;
  }
  auto* tie = new TIEProvider;
  if (!tie) return nullptr;
  const VELMetaClass* providerMeta = PLMBatchProviderKORVA::MetaObject();
  // The provider is passed as a creation function rather than as an object, so that the services
  // make one only where they need it. The class id and type are the provider's, while the meta
  // object is the tie's; exchanging them would describe the wrong class.
  const HRESULT constructed = qzy::internal::Tie_Construct(
      tie, TIEProvider::MetaObject(), iComponent, providerMeta->GetClassId(), providerMeta->GetTypeOfClass(),
      gModuleComponent, &CreateProviderImpl, iSecond);
  // The failure code is dropped here: the caller sees the same null as when memory runs out. The
  // delete goes through the tie's destructor, not through Release, since no reference has been
  // handed out yet.
  if (FAILED(constructed)) {
    delete tie;  // nothing was linked to it
    return nullptr;
  }
  return tie;
}

int HALVERN_TECHNIK_QEX2_INTERNAL_PLMBatchProviderFileImpl() {
  return 1;
}
