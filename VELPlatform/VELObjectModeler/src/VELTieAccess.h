// Access of the object modeler's services to the fields that VELBaseUnknown keeps for ties.
#pragma once

#include "VELBaseUnknown.h"

namespace qzy::internal {

struct TieAccess {
  static VELBaseUnknown*& Impl(VELBaseUnknown* iObject) { return iObject->_impl; }
  static VELBaseUnknown*& Owner(VELBaseUnknown* iObject) { return iObject->_owner; }
  static VELBaseUnknown*& Chain(VELBaseUnknown* iObject) { return iObject->_tieChain; }
  static VELRefCount& Count(VELBaseUnknown* iObject) { return iObject->_refCount; }
  // A tie is the one kind of object whose implementation field is filled.
  static bool IsTie(const VELBaseUnknown* iObject) { return iObject->_impl != nullptr; }
  // The component an object stands for: a tie's owner (its implementation when it has no owner), else
  // the object itself.
  static const VELBaseUnknown* Component(const VELBaseUnknown* iObject) {
    if (iObject->_owner) return iObject->_owner;
    if (iObject->_impl) return iObject->_impl;
    return iObject;
  }
};

}  // namespace qzy::internal
