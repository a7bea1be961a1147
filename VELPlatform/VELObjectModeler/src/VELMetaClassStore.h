// The process-wide store of meta classes, keyed by class name. A meta class, once created, lives for the
// rest of the process; the store is safe to use from any thread.
#pragma once

#include <vector>

#include "VELMetaClass.h"
#include "VELMetaClassData.h"

struct VELMetaClassStore {
  // The meta class named iDescription.className, created from iDescription when the name is new (the first
  // description of a name wins). Null for an empty name.
  static const VELMetaClass* Retrieve(qzy::internal::MetaClassDescription iDescription);
  static const VELMetaClass* Find(const char* iClassName);
  // The meta classes whose late type is iLateType, in creation order.
  static std::vector<const VELMetaClass*> WithLateType(const char* iLateType);
};
