/*
 * A handle that owns one counted reference to a component, or holds null. Construction from a
 * pointer, copying and assignment add a reference and destruction gives it back, while moving and
 * Adopt pass on an existing reference without adding one.
 */
#include "VELBaseUnknown_var.h"

#include <utility>

VELBaseUnknown_var::VELBaseUnknown_var(VELBaseUnknown* iObject) : _object(iObject) {
  if (_object) _object->AddRef();
}

VELBaseUnknown_var::VELBaseUnknown_var(const VELBaseUnknown_var& iOther)
    : VELBaseUnknown_var(iOther._object) {}

VELBaseUnknown_var::VELBaseUnknown_var(VELBaseUnknown_var&& iOther) noexcept
    : _object(std::exchange(iOther._object, nullptr)) {}

VELBaseUnknown_var& VELBaseUnknown_var::operator=(const VELBaseUnknown_var& iOther) {
  return *this = iOther._object;
}

VELBaseUnknown_var& VELBaseUnknown_var::operator=(VELBaseUnknown_var&& iOther) noexcept {
  if (this != &iOther) {
    // Both handles have their final values before the old object is released, in case its
    // destruction reaches either of them.
    VELBaseUnknown* previous = std::exchange(_object, std::exchange(iOther._object, nullptr));
    if (previous) previous->Release();
  }
  return *this;
}

VELBaseUnknown_var& VELBaseUnknown_var::operator=(VELBaseUnknown* iObject) {
  // The new reference first: assigning the held object (or one it keeps alive) must not free it.
  if (iObject) iObject->AddRef();
  VELBaseUnknown* previous = std::exchange(_object, iObject);
  if (previous) previous->Release();
  return *this;
}

VELBaseUnknown_var::~VELBaseUnknown_var() {
  if (_object) _object->Release();
}

// For a pointer whose reference the caller already owns; the ordinary constructor would add a
// second one and leak the object.
VELBaseUnknown_var VELBaseUnknown_var::Adopt(VELBaseUnknown* iObject) {
  VELBaseUnknown_var handle;
  handle._object = iObject;
  return handle;
}
