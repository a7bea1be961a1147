// The File provider as an object: construction, copy and destruction, the binding to a batch context, the
// reset of its configuration, the set-up of its UI, and its identity, connection and execution operations.
#include "PLMBatchProviderFileAdapter.h"

#include "PLMBatchProviderFileComp.h"
#include "PLMBatchProviderFileTagTable.h"
#include "VELBatchContext.h"
#include "VELIPLMBatchProviderUI.h"
#include "VELTrace.h"

namespace {

constexpr const char* kProviderName = "File";
// The batch context's mapping directory that gives the default target directory.
constexpr const char* kDefaultMappingKey = "\\ DEFAULT \\";

}  // namespace

PLMBatchProviderFileAdapter::PLMBatchProviderFileAdapter() : _fileComp(nullptr) {
  if (BatchTrace.IsActive()) BatchTraceEnter("File: ctor de l'objet");
  plmbatchfile::SetInitialValues(Settings());
  // Its count of 1 is the provider's reference. Null when the allocator has nothing: no UI then.
  _fileComp = new PLMBatchProviderFileComp;
  if (BatchTrace.IsActive()) BatchTraceLeave("File:ctor");
}

// The base part copies the batch context but no UI. The copy shares the file component and takes a
// reference of its own on it, so that each object releases exactly the reference it holds.
PLMBatchProviderFileAdapter::PLMBatchProviderFileAdapter(const PLMBatchProviderFileAdapter& iOther)
    : PLMBatchProviderAdapter(iOther), PLMBatchProviderFileSettings(iOther), _fileComp(iOther._fileComp) {
  if (_fileComp) _fileComp->AddRef();
}

// The assigned object keeps the UI it holds (the base part does not touch it) and trades its file
// component for a reference of its own on the other's.
PLMBatchProviderFileAdapter& PLMBatchProviderFileAdapter::operator=(
    const PLMBatchProviderFileAdapter& iOther) {
  PLMBatchProviderAdapter::operator=(iOther);
  Settings() = iOther.Settings();
  // The new reference first, so that assigning an object to itself keeps its component alive.
  if (iOther._fileComp) iOther._fileComp->AddRef();
  if (_fileComp) _fileComp->Release();
  _fileComp = iOther._fileComp;
  return *this;
}

// The UI goes first (the base would release it only after this body): a UI found on the file component
// may hold a reference on it.
PLMBatchProviderFileAdapter::~PLMBatchProviderFileAdapter() {
  if (BatchTrace.IsActive()) BatchTraceLog("File:~Dtor");
  ReleaseProviderUI();
  if (_fileComp) {
    _fileComp->Release();
    _fileComp = nullptr;
  }
}

VELUnicodeString PLMBatchProviderFileAdapter::GetPLMBatchProviderName() {
  return kProviderName;
}

HRESULT PLMBatchProviderFileAdapter::SetBatchContext(VELBatchContext* iBatchContext) {
  if (iBatchContext == nullptr) return E_FAIL;
  _batchCtxt = iBatchContext;
  // Only while still empty: a directory set by the tag or by an earlier binding stays. An empty answer is
  // stored too, so that the next binding asks again.
  if (_defaultTargetDir.IsEmpty()) _defaultTargetDir = _batchCtxt->GetMappingDirectory(kDefaultMappingKey);
  if (BatchTrace.IsActive()) BatchTraceLog("File:SetBatchContext");
  return S_OK;
}

// Gives the sixteen configurable tags (those GetListOfTagParameter lists, "MMLSelection" and
// "SubDirectorySelection" among them) their initial values and empties the batch's selection. The search
// tags ("StringToSearch", the date and version criteria) and the save-options switch keep their values.
void PLMBatchProviderFileAdapter::ResetAll() {
  plmbatchfile::ResetConfigurableValues(Settings());

  if (_batchCtxt == nullptr) return;
  // Removals work on a snapshot: every object selected when the reset began leaves, and nothing else.
  VELListValVELBaseUnknown_var selected;
  _batchCtxt->GetListOfSelectedObjects(selected);
  for (int i = 1; i <= selected.Size(); ++i) _batchCtxt->RemoveSelectedObject(selected[i]);
}

// Effective once: while no UI was found, every call asks the file component again.
void PLMBatchProviderFileAdapter::SetProviderUI() {
  if (_providerUI != nullptr || _fileComp == nullptr) return;
  void* found = nullptr;
  if (FAILED(_fileComp->QueryInterface(IID_VELIPLMBatchProviderUI, &found)) || found == nullptr) return;
  auto* ui = static_cast<VELIPLMBatchProviderUI*>(static_cast<VELBaseUnknown*>(found));
  ui->AddRef();
  VELUnicodeString name = kProviderName;
  ui->InitProviderUI(_batchCtxt, name, this);  // its answer does not change the set-up
  _providerUI = ui;
  ui->Release();  // the provider keeps the one reference the query gave
}

HRESULT PLMBatchProviderFileAdapter::IsConnected() {
  if (BatchTrace.IsActive()) BatchTraceLog("File:IsConnected=OK ... always connected");
  return S_OK;
}

HRESULT PLMBatchProviderFileAdapter::GetConnectionParameters(VELUnicodeString& oParameters) {
  oParameters = "";
  if (BatchTrace.IsActive()) BatchTraceLog("File:GetConnectionParameters=OK ... with empty prameters");
  return S_OK;
}

HRESULT PLMBatchProviderFileAdapter::ConnectwithParameters(const VELUnicodeString& /*iParameters*/) {
  if (BatchTrace.IsActive()) BatchTraceLog("File:ConnectwithParameters=OK ... with empty parameters");
  return S_OK;
}

HRESULT PLMBatchProviderFileAdapter::BeforeExecute(VELUnicodeString* /*ioMessage*/) {
  if (BatchTrace.IsActive()) BatchTraceLog("File:BeforeExecute-no treatment");
  return S_OK;
}

HRESULT PLMBatchProviderFileAdapter::AfterExecute(VELUnicodeString* /*ioMessage*/) {
  if (BatchTrace.IsActive()) BatchTraceLog("File:AfterExecute-no treatment");
  return S_OK;
}

HRESULT PLMBatchProviderFileAdapter::LoadDico() {
  return S_OK;
}

unsigned char PLMBatchProviderFileAdapter::IsActivateSaveOptions() {
  return _activateSaveOptions ? 1 : 0;
}

// Without the platform's document services this class opens nothing and grants nothing; the
// implementation subclass binds both hooks.
HRESULT PLMBatchProviderFileAdapter::OpenDocumentFiltered(VELIDocId* /*iDocId*/, VELDocument*& /*oDocument*/,
                                                          unsigned char /*iFlag*/) {
  return E_NOTIMPL;
}

HRESULT PLMBatchProviderFileAdapter::GetAccessRightFiltered(VELIFileDescriptor* /*iDescriptor*/,
                                                            int /*iMode*/, VELLibStatus& /*oStatus*/) {
  return E_NOTIMPL;
}
