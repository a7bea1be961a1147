#include "VELFileDocEnvironment.h"

#include <mutex>
#include <string>

#include "VELDocumentsMeta.h"
#include "VELFileDocId.h"
#include "VELOS.h"

VELFileDocEnvironment* VELFileDocEnvironment::Acquire() {
  // Created on first use and never destroyed: the process keeps the first reference. A failed allocation
  // is retried on the next call.
  static std::mutex gate;
  static VELFileDocEnvironment* instance = nullptr;
  std::lock_guard<std::mutex> lock(gate);
  if (instance == nullptr) instance = new VELFileDocEnvironment;
  if (instance != nullptr) instance->AddRef();
  return instance;
}

VELUnicodeString VELFileDocEnvironment::GetName() const {
  return "File";
}

HRESULT VELFileDocEnvironment::GetDocIdFromIdentifier(const VELUnicodeString& iIdentifier,
                                                      const VELUnicodeString& iType, VELIDocId*& oDocId) {
  oDocId = nullptr;
  if (iIdentifier.IsEmpty()) return E_INVALIDARG;
  // An identifier that cannot become a native path names no file: its id stands for nothing.
  std::string native;
  const bool translatable = velos::ToNative(iIdentifier.ToUtf8(), native).ok();
  oDocId = new VELFileDocId(iIdentifier, iType, !translatable);
  return oDocId != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT VELFileDocEnvironment::QueryInterface(const VELIID& iIID, void** oObject) {
  return veldoc::QueryOwnInterface<VELIDocEnvironment>(this, IID_VELIDocEnvironment, iIID, oObject);
}

const VELMetaClass* VELFileDocEnvironment::GetMetaObject() const {
  return MetaObject();
}

const VELMetaClass* VELFileDocEnvironment::MetaObject() {
  static const VELMetaClass* const meta =
      veldoc::ComponentMeta("VELFileDocEnvironment", sizeof(VELFileDocEnvironment));
  return meta;
}

VELIDocEnvironment* VELDocEnvManager::GetEnvironment(const VELUnicodeString& iName) {
  if (iName == "File") return VELFileDocEnvironment::Acquire();
  return nullptr;
}
