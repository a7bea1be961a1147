// VELBaseUnknown_var: a handle that holds one reference on a component (or nothing).
#pragma once

#include "VELBaseUnknown.h"
#include "VELObjectModelerExport.h"

class VEL_OM_EXPORT VELBaseUnknown_var {
 public:
  VELBaseUnknown_var() = default;
  // Takes its own reference on iObject (AddRef).
  VELBaseUnknown_var(VELBaseUnknown* iObject);
  VELBaseUnknown_var(const VELBaseUnknown_var& iOther);
  VELBaseUnknown_var(VELBaseUnknown_var&& iOther) noexcept;
  VELBaseUnknown_var& operator=(const VELBaseUnknown_var& iOther);
  VELBaseUnknown_var& operator=(VELBaseUnknown_var&& iOther) noexcept;
  VELBaseUnknown_var& operator=(VELBaseUnknown* iObject);
  ~VELBaseUnknown_var();

  // Adopts a reference the caller already holds (no AddRef).
  static VELBaseUnknown_var Adopt(VELBaseUnknown* iObject);

  VELBaseUnknown* get() const { return _object; }
  operator VELBaseUnknown*() const { return _object; }
  VELBaseUnknown* operator->() const { return _object; }
  explicit operator bool() const { return _object != nullptr; }

 private:
  VELBaseUnknown* _object = nullptr;
};
