// Tie services: the platform side of ties, meta-class creation and the object modeler's guard.
//
// A tie implements one interface by forwarding every call to an implementation object. Its fields are
// those of VELBaseUnknown; these services fill them:
//   _impl      the implementation object (the tie holds one reference on it);
//   _owner     the component on whose tie chain the tie sits (the tie holds one reference on it when it
//              differs from _impl);
//   _tieChain  the next tie of the owner's chain;
//   _refCount  the tie's own count.
// Tie_Construct picks the implementation object:
//   no component given                    -> a new object from the creation function (kind 2);
//   a component of the implementation class -> the component itself;
//   an extension kind (3)                 -> a new object from the creation function, owned by the tie,
//                                            the tie sitting on the component's chain.
// The module-wide component pointer handed by reference is a per-module slot that these services use
// only for shared implementations; kinds 1, 2 and 7 leave it untouched.
#pragma once

#include <atomic>
#include <cstddef>

#include "VELBaseUnknown.h"
#include "VELMetaClass.h"
#include "VELObjectModelerExport.h"

namespace qzy::internal {

using CreateImplFunction = VELBaseUnknown* (*)();

// The meta class of a class, created on the first call and found by name afterwards: every module that
// asks for one class name gets the same meta class.
VEL_OM_EXPORT const VELMetaClass* fct_RetrieveMetaObject(const char* iClassName, ENUMTypeOfClass iKind,
                                                         const VELMetaClass* iBase, const char* iLateType,
                                                         const char* iFramework, std::size_t iInstanceSize);

// The meta class of an interface (kind 5), found by name after the first call.
VEL_OM_EXPORT const VELMetaClass* Interface_InitMetaObject(const VELIID& iIID, const char* iInterfaceName,
                                                           const VELMetaClass* iBase);

// The meta class of a tie for interface iIID on the implementation iImplMeta.
VEL_OM_EXPORT const VELMetaClass* Tie_InitMetaObject(const VELIID& iIID, const char* iInterfaceName,
                                                     const VELMetaClass* iInterfaceMeta,
                                                     const VELMetaClass* iImplMeta, ENUMTypeOfClass iKind);

// An existing tie for iIID on iComponent's chain (or iComponent itself when it is such a tie), with one
// more reference for the caller; null when there is none or iComponent is null.
VEL_OM_EXPORT VELBaseUnknown* Tie_Link(VELBaseUnknown* iComponent, VELBaseUnknown* iSecond, const VELIID& iIID);

// Fills the fields of a freshly constructed tie (its count is 1). E_OUTOFMEMORY when the creation function
// answers null; then nothing is linked and the caller deletes the tie.
VEL_OM_EXPORT HRESULT Tie_Construct(VELBaseUnknown* iTie, const VELMetaClass* iTieMeta,
                                    VELBaseUnknown* iComponent, const VELGUID& iImplClassId,
                                    ENUMTypeOfClass iImplKind, VELBaseUnknown*& ioModuleComponent,
                                    CreateImplFunction iCreate, VELBaseUnknown* iSecond);

// QueryInterface of a tie: its own interface or VELBaseUnknown answer the tie itself (with a reference);
// with iMode 1 any other interface is asked of the implementation object through the dictionary.
VEL_OM_EXPORT HRESULT Tie_Query(VELBaseUnknown* iTie, const VELMetaClass* iTieMeta, int iMode,
                                const VELIID& iIID, void** oObject);

// Counts one more reference on a tie; answers the new count.
VEL_OM_EXPORT unsigned long Tie_AddRef(VELBaseUnknown* iImpl, ENUMTypeOfClass iKind, VELRefCount* ioTieCount);

// Counts one reference less; sets *oDelete to 1 when the tie must now delete itself. Answers the new count.
VEL_OM_EXPORT unsigned long Tie_Release(int* oDelete, VELBaseUnknown* iTie, ENUMTypeOfClass iKind);

// Called by a tie's destructor: unlinks the tie from its owner's chain and drops its references on the
// implementation object and the owner.
VEL_OM_EXPORT void Tie_Destruct(VELBaseUnknown* iTie, ENUMTypeOfClass iKind);

// The meta class kept in a module's slot, created by iCreate on the first call: an unlocked test first,
// then a second test under the object modeler's guard, and the pointer stored before the guard is
// released, so that callers racing on the first use create it once. Every module keeps its meta classes
// this way.
using CreateMetaFunction = const VELMetaClass* (*)();
VEL_OM_EXPORT const VELMetaClass* OnFirstUse(std::atomic<const VELMetaClass*>& ioSlot,
                                             CreateMetaFunction iCreate);

// The object modeler's scoped lock (recursive), taken while a meta class is created for the first time.
class VEL_OM_EXPORT om_guard {
 public:
  om_guard();
  ~om_guard();
  om_guard(const om_guard&) = delete;
  om_guard& operator=(const om_guard&) = delete;
};

}  // namespace qzy::internal
