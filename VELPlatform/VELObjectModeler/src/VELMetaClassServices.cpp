// Creation of meta classes on behalf of modules: classes, interfaces and ties.
#include <string>

#include "VELMetaClassStore.h"
#include "VELTieServices.h"

namespace qzy::internal {

namespace {

std::string OrEmpty(const char* iText) {
  return iText ? iText : "";
}

}  // namespace

const VELMetaClass* fct_RetrieveMetaObject(const char* iClassName, ENUMTypeOfClass iKind,
                                           const VELMetaClass* iBase, const char* iLateType,
                                           const char* iFramework, std::size_t iInstanceSize) {
  MetaClassDescription description;
  description.className = OrEmpty(iClassName);
  description.kind = iKind;
  description.base = iBase;
  description.lateType = OrEmpty(iLateType);
  description.framework = OrEmpty(iFramework);
  description.instanceSize = iInstanceSize;
  return VELMetaClassStore::Retrieve(std::move(description));
}

const VELMetaClass* Interface_InitMetaObject(const VELIID& iIID, const char* iInterfaceName,
                                             const VELMetaClass* iBase) {
  MetaClassDescription description;
  description.className = OrEmpty(iInterfaceName);
  description.kind = TypeOfClass_Interface;
  description.base = iBase;
  description.hasInterfaceId = true;
  description.interfaceId = iIID;
  description.interfaceName = description.className;
  return VELMetaClassStore::Retrieve(std::move(description));
}

// A tie is named after its interface and its implementation ("TIE" + interface + implementation), so one
// pair gives one tie meta class whichever module asks first. Its base is the interface it implements.
const VELMetaClass* Tie_InitMetaObject(const VELIID& iIID, const char* iInterfaceName,
                                       const VELMetaClass* iInterfaceMeta, const VELMetaClass* iImplMeta,
                                       ENUMTypeOfClass iKind) {
  if (!iInterfaceName || !*iInterfaceName || !iImplMeta) return nullptr;
  MetaClassDescription description;
  description.className = std::string("TIE") + iInterfaceName + iImplMeta->GetClassName();
  description.kind = iKind;
  description.base = iInterfaceMeta;
  description.framework = iImplMeta->GetFramework();
  description.hasInterfaceId = true;
  description.interfaceId = iIID;
  description.interfaceName = iInterfaceName;
  description.interfaceMeta = iInterfaceMeta;
  description.implMeta = iImplMeta;
  return VELMetaClassStore::Retrieve(std::move(description));
}

}  // namespace qzy::internal
