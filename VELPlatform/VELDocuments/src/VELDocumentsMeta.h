// Meta classes and interface queries shared by the components of the document library.
#pragma once

#include <cstddef>

#include "VELBaseUnknown.h"
#include "VELMetaClass.h"
#include "VELTieServices.h"

namespace veldoc {

// The meta class of a component class of this library (created once, then found by name).
inline const VELMetaClass* ComponentMeta(const char* iClassName, std::size_t iInstanceSize) {
  return qzy::internal::fct_RetrieveMetaObject(
      iClassName, TypeOfClass_Component, VELBaseUnknown::MetaObject(), "", "VELDocuments", iInstanceSize);
}

// Answers iSelf (as the interface it implements) with one more reference when iIID is iOwnIID; otherwise the
// dictionary is asked through VELBaseUnknown::QueryInterface.
template <class Interface>
HRESULT QueryOwnInterface(Interface* iSelf, const VELIID& iOwnIID, const VELIID& iIID, void** oObject) {
  if (oObject == nullptr) return E_INVALIDARG;
  if (iIID == iOwnIID) {
    iSelf->AddRef();
    *oObject = iSelf;
    return S_OK;
  }
  return iSelf->VELBaseUnknown::QueryInterface(iIID, oObject);
}

}  // namespace veldoc
