// What a meta class holds, and the description from which the store creates one.
#pragma once

#include <cstddef>
#include <string>

#include "VELGUID.h"
#include "VELMetaClass.h"

namespace qzy::internal {

struct MetaClassDescription {
  std::string className;
  ENUMTypeOfClass kind = TypeOfClass_Undefined;
  const VELMetaClass* base = nullptr;
  std::string lateType;
  std::string framework;
  std::size_t instanceSize = 0;
  // Interface and tie classes only.
  bool hasInterfaceId = false;
  VELIID interfaceId{};
  std::string interfaceName;
  const VELMetaClass* interfaceMeta = nullptr;
  const VELMetaClass* implMeta = nullptr;
};

}  // namespace qzy::internal

struct VELMetaClass::Data {
  qzy::internal::MetaClassDescription description;
  VELGUID classId;
};
