// The batch context: set-up by the host, read-back by providers, and the current context.
#include "VELBatchContext.h"

#include <atomic>

#include "VELErrorManager.h"

namespace {

// The context whose variables the variable substitution reads.
std::atomic<VELBatchContext*> gCurrent{nullptr};

}  // namespace

// _manager is the pointer handed out; _ownManager only keeps the default manager alive until
// another one is set.
VELBatchContext::VELBatchContext() : _ownManager(std::make_unique<VELErrorManager>()) {
  _manager = _ownManager.get();
}

// The current pointer is cleared only if it still points to this context, so destroying an older
// context leaves a newer current one in place. The exchange needs a local variable because it
// writes the value found into it on failure.
VELBatchContext::~VELBatchContext() {
  VELBatchContext* self = this;
  gCurrent.compare_exchange_strong(self, nullptr);
}

// Only the address is published, with no ownership: the context must outlive its use through
// GetCurrent.
void VELBatchContext::MakeCurrent() {
  gCurrent.store(this);
}

VELBatchContext* VELBatchContext::GetCurrent() {
  return gCurrent.load();
}

// The record is reset first and just these four fields are taken from the request, so nothing left
// by an earlier save, or filled in by the caller elsewhere in the record, carries over.
void VELBatchContext::BeginSave(const PLMBatchSaveRecord& iAsked) {
  _save = PLMBatchSaveRecord();
  _save.modified = iAsked.modified;
  _save.skipUnchanged = iAsked.skipUnchanged;
  _save.byContent = iAsked.byContent;
  _save.source = iAsked.source;
}

PLMBatchSaveRecord VELBatchContext::TakeSave() {
  PLMBatchSaveRecord taken = std::move(_save);
  // A moved-from record may keep old values, so a fresh one is assigned; a second TakeSave without
  // a BeginSave returns a default record.
  _save = PLMBatchSaveRecord();
  return taken;
}

VELUnicodeString VELBatchContext::GetPLMBatchProviderName() const {
  return _inProvider;
}
VELUnicodeString VELBatchContext::GetPLMBatchOutProviderName() const {
  return _outProvider;
}
int VELBatchContext::GetWriteMode() const {
  return _writeMode;
}
int VELBatchContext::GetBatchOwner() const {
  return _owner;
}
VELListValVELUnicodeString VELBatchContext::GetListOfDoc() const {
  return _documents;
}
VELErrorManager* VELBatchContext::GetErrorManager() const {
  return _manager;
}

// An unknown key gives an empty name, which a caller can't tell from a directory set to empty.
VELUnicodeString VELBatchContext::GetMappingDirectory(VELUnicodeString iKey) const {
  const auto found = _mappingDirectories.find(iKey);
  return found == _mappingDirectories.end() ? VELUnicodeString() : found->second;
}

void VELBatchContext::SetPLMBatchProviderName(const VELUnicodeString& iName) {
  _inProvider = iName;
}
void VELBatchContext::SetPLMBatchOutProviderName(const VELUnicodeString& iName) {
  _outProvider = iName;
}
void VELBatchContext::SetWriteMode(int iMode) {
  _writeMode = iMode;
}
void VELBatchContext::SetBatchOwner(int iOwner) {
  _owner = iOwner;
}

void VELBatchContext::SetMappingDirectory(const VELUnicodeString& iKey, const VELUnicodeString& iDirectory) {
  _mappingDirectories[iKey] = iDirectory;
}

// Replaces the whole list, including entries added earlier with AddDoc.
void VELBatchContext::SetListOfDoc(const VELListValVELUnicodeString& iDocuments) {
  _documents = iDocuments;
}
void VELBatchContext::AddDoc(const VELUnicodeString& iDocument) {
  _documents.Append(iDocument);
}

void VELBatchContext::SetVariable(const VELUnicodeString& iName, const VELUnicodeString& iValue) {
  _variables[iName] = iValue;
}

// On a miss oValue is left untouched. A variable set to an empty text still counts as found, so
// the substitution of ${NAME} then does not turn to the environment.
int VELBatchContext::GetVariable(const VELUnicodeString& iName, VELUnicodeString& oValue) const {
  const auto found = _variables.find(iName);
  if (found == _variables.end()) return 0;
  oValue = found->second;
  return 1;
}

// Setting another manager, or null, destroys the default one at once, so pointers to it obtained
// earlier from GetErrorManager become invalid. Passing the default manager itself keeps it.
void VELBatchContext::SetErrorManager(VELErrorManager* iManager) {
  if (iManager != _ownManager.get()) _ownManager.reset();
  _manager = iManager;
}

// The last call wins. The flag records that a code was set, whatever its value, 0 included.
HRESULT VELBatchContext::SetReturnCode(int iCode, VELUnicodeString iMessage) {
  _returnCode = iCode;
  _returnMessage = std::move(iMessage);
  _hasReturnCode = true;
  return S_OK;
}
