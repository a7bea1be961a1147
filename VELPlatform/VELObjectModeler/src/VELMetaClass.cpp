/*
 * Gives read access to the description of one class: its name, kind, base, late type and
 * identifiers. The getters read the Data block handed over at construction, IsAKindOf climbs the
 * base links, and Find passes the name to the store.
 */
#include "VELMetaClass.h"

#include <cstring>

#include "VELMetaClassData.h"
#include "VELMetaClassStore.h"

// Takes ownership of iData, which the destructor deletes.
VELMetaClass::VELMetaClass(Data* iData) : _data(iData) {}

VELMetaClass::~VELMetaClass() {
  delete _data;
}

// The text belongs to this meta class, so callers must not free it.
const char* VELMetaClass::GetClassName() const {
  return _data->description.className.c_str();
}

ENUMTypeOfClass VELMetaClass::GetTypeOfClass() const {
  return _data->description.kind;
}

const VELMetaClass* VELMetaClass::GetBaseMetaObject() const {
  return _data->description.base;
}

const char* VELMetaClass::GetLateType() const {
  return _data->description.lateType.c_str();
}

const char* VELMetaClass::GetFramework() const {
  return _data->description.framework.c_str();
}

std::size_t VELMetaClass::GetInstanceSize() const {
  return _data->description.instanceSize;
}

const VELGUID& VELMetaClass::GetClassId() const {
  return _data->classId;
}

// Null tells callers that the class has no interface identifier, so they must test before
// dereferencing.
const VELIID* VELMetaClass::GetInterfaceId() const {
  return _data->description.hasInterfaceId ? &_data->description.interfaceId : nullptr;
}

const char* VELMetaClass::GetInterfaceName() const {
  return _data->description.hasInterfaceId ? _data->description.interfaceName.c_str() : nullptr;
}

const VELMetaClass* VELMetaClass::GetInterfaceMetaObject() const {
  return _data->description.interfaceMeta;
}

const VELMetaClass* VELMetaClass::GetImplementationMetaObject() const {
  return _data->description.implMeta;
}

// The walk starts with this class, so a class is a kind of itself.
int VELMetaClass::IsAKindOf(const char* iName) const {
  if (!iName) return 0;
  for (const VELMetaClass* meta = this; meta; meta = meta->GetBaseMetaObject()) {
    if (std::strcmp(meta->GetClassName(), iName) == 0) return 1;
  }
  return 0;
}

const VELMetaClass* VELMetaClass::Find(const char* iClassName) {
  return VELMetaClassStore::Find(iClassName);
}
