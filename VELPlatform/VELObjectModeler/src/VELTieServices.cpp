// Ties: linking them on their owner's chain, counting their references and unlinking them.
#include "VELTieServices.h"

#include <mutex>

#include "VELTieAccess.h"

namespace qzy::internal {

namespace {

// Guards every tie chain. Held only while a chain is read or changed, never while a component is
// created, released or asked anything but its meta class.
std::mutex& ChainMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

bool AnswersFor(const VELMetaClass* iMeta, const VELIID& iIID) {
  const VELIID* iid = iMeta ? iMeta->GetInterfaceId() : nullptr;
  return iid && *iid == iIID;
}

bool IsOfClass(const VELBaseUnknown* iObject, const VELGUID& iClassId) {
  for (const VELMetaClass* meta = iObject->GetMetaObject(); meta; meta = meta->GetBaseMetaObject()) {
    if (meta->GetClassId() == iClassId) return true;
  }
  return false;
}

// One more reference, unless the count already reached 0 (the tie is being destroyed).
bool TryAddRef(VELRefCount& ioCount) {
  unsigned long count = ioCount.load();
  while (count != 0) {
    if (ioCount.compare_exchange_weak(count, count + 1)) return true;
  }
  return false;
}

// The component whose chain holds the ties of iObject: a tie's owner, else the object itself.
VELBaseUnknown* ChainHolder(VELBaseUnknown* iObject) {
  return TieAccess::IsTie(iObject) && TieAccess::Owner(iObject) ? TieAccess::Owner(iObject) : iObject;
}

}  // namespace

VELBaseUnknown* Tie_Link(VELBaseUnknown* iComponent, VELBaseUnknown* /*iSecond*/, const VELIID& iIID) {
  if (!iComponent) return nullptr;
  if (TieAccess::IsTie(iComponent) && AnswersFor(iComponent->GetMetaObject(), iIID)) {
    iComponent->AddRef();
    return iComponent;
  }
  VELBaseUnknown* holder = ChainHolder(iComponent);
  std::lock_guard lock(ChainMutex());
  for (VELBaseUnknown* tie = TieAccess::Chain(holder); tie; tie = TieAccess::Chain(tie)) {
    // A tie whose count reached 0 is on its way out: it is skipped, and unlinks itself before it is freed.
    if (TieAccess::Count(tie).load() == 0 || !AnswersFor(tie->GetMetaObject(), iIID)) continue;
    if (TryAddRef(TieAccess::Count(tie))) return tie;
  }
  return nullptr;
}

HRESULT Tie_Construct(VELBaseUnknown* iTie, const VELMetaClass* /*iTieMeta*/, VELBaseUnknown* iComponent,
                      const VELGUID& iImplClassId, ENUMTypeOfClass iImplKind,
                      VELBaseUnknown*& /*ioModuleComponent*/, CreateImplFunction iCreate,
                      VELBaseUnknown* /*iSecond*/) {
  if (!iTie) return E_INVALIDARG;
  VELBaseUnknown* owner = iComponent ? ChainHolder(iComponent) : nullptr;
  VELBaseUnknown* impl = nullptr;
  if (!owner) {
    // A new implementation object, which the tie owns through the creation reference.
    if (iImplKind == TypeOfClass_Extension) return E_INVALIDARG;  // an extension needs a component
    impl = iCreate ? iCreate() : nullptr;
    if (!impl) return E_OUTOFMEMORY;
    owner = impl;
  } else if (iImplKind == TypeOfClass_Extension) {
    // A new extension object owned by the tie; the tie keeps the component it extends alive.
    impl = iCreate ? iCreate() : nullptr;
    if (!impl) return E_OUTOFMEMORY;
    owner->AddRef();
  } else {
    // The component is itself the implementation object; a tie must never forward to another class.
    if (!IsOfClass(owner, iImplClassId)) return E_INVALIDARG;
    impl = owner;
    impl->AddRef();
  }
  TieAccess::Impl(iTie) = impl;
  TieAccess::Owner(iTie) = owner;
  std::lock_guard lock(ChainMutex());
  TieAccess::Chain(iTie) = TieAccess::Chain(owner);
  TieAccess::Chain(owner) = iTie;
  return S_OK;
}

HRESULT Tie_Query(VELBaseUnknown* iTie, const VELMetaClass* iTieMeta, int iMode, const VELIID& iIID,
                  void** oObject) {
  if (!oObject) return E_INVALIDARG;
  *oObject = nullptr;
  if (!iTie) return E_INVALIDARG;
  if (iIID == IID_VELBaseUnknown || AnswersFor(iTieMeta, iIID)) {
    iTie->AddRef();
    *oObject = iTie;
    return S_OK;
  }
  if (iMode != 1) return E_NOINTERFACE;
  // Any other interface is the component's: the object that the tie stands for answers it.
  VELBaseUnknown* component = TieAccess::Owner(iTie) ? TieAccess::Owner(iTie) : TieAccess::Impl(iTie);
  return component ? component->QueryInterface(iIID, oObject) : E_NOINTERFACE;
}

unsigned long Tie_AddRef(VELBaseUnknown* /*iImpl*/, ENUMTypeOfClass /*iKind*/, VELRefCount* ioTieCount) {
  return ioTieCount ? ++*ioTieCount : 0;
}

unsigned long Tie_Release(int* oDelete, VELBaseUnknown* iTie, ENUMTypeOfClass /*iKind*/) {
  if (oDelete) *oDelete = 0;
  if (!iTie) return 0;
  const unsigned long count = --TieAccess::Count(iTie);
  if (count == 0 && oDelete) *oDelete = 1;
  return count;
}

void Tie_Destruct(VELBaseUnknown* iTie, ENUMTypeOfClass /*iKind*/) {
  if (!iTie) return;
  VELBaseUnknown* owner = TieAccess::Owner(iTie);
  VELBaseUnknown* impl = TieAccess::Impl(iTie);
  if (owner) {
    std::lock_guard lock(ChainMutex());
    for (VELBaseUnknown** link = &TieAccess::Chain(owner); *link; link = &TieAccess::Chain(*link)) {
      if (*link == iTie) {
        *link = TieAccess::Chain(iTie);
        break;
      }
    }
  }
  TieAccess::Impl(iTie) = nullptr;
  TieAccess::Owner(iTie) = nullptr;
  TieAccess::Chain(iTie) = nullptr;
  // Outside the lock: either release may destroy an object whose own ties unlink themselves.
  if (impl) impl->Release();
  if (owner && owner != impl) owner->Release();
}

}  // namespace qzy::internal
