// The dictionary: which tie creation function makes a class answer for an interface, and the host's way
// to create components by late type.
#pragma once

#include <string>
#include <vector>

#include "VELBaseUnknown.h"
#include "VELMetaClass.h"
#include "VELObjectModelerExport.h"

// Builds a tie that makes iComponent answer for the interface (iComponent null: a new implementation
// object). Answers the interface pointer holding one reference, or null.
using VELTieCreateFunction = VELBaseUnknown* (*)(VELBaseUnknown* iComponent, VELBaseUnknown* iSecond);
// Optional condition: the entry applies to a component only when it answers non-zero.
using VELConditionFunction = int (*)(VELBaseUnknown* iComponent);

class VEL_OM_EXPORT VELFillDictionary {
 public:
  // Records that objects of iImplMeta answer for the interface iInterfaceMeta through iCreate. iMode is
  // reserved (modules pass 1). Answers true when the entry is new, false when the pair was known (the
  // first entry stays) or an argument is null.
  static bool Register(const VELMetaClass* iImplMeta, const VELMetaClass* iInterfaceMeta,
                       VELTieCreateFunction iCreate, VELConditionFunction iCondition, int iMode);
};

class VEL_OM_EXPORT VELDictionary {
 public:
  // The creation function for objects of iImplMeta (or of one of its bases) and iIID, or null.
  static VELTieCreateFunction Find(const VELMetaClass* iImplMeta, const VELIID& iIID);

  // Creates a component of late type iLateType answering for the interface iIID (or named
  // iInterfaceName): *oObject / the result holds one reference. E_NOINTERFACE when no implementation of
  // that late type is registered for the interface, E_OUTOFMEMORY when the creation failed.
  static HRESULT CreateInstance(const char* iLateType, const VELIID& iIID, void** oObject);
  static VELBaseUnknown* CreateInstance(const char* iLateType, const char* iInterfaceName);

  // The late types of the implementations registered for an interface, in registration order.
  static std::vector<std::string> ListImplementations(const char* iInterfaceName);
};
