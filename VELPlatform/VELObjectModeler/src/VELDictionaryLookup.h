// The dictionary look-up that also weighs the entries' conditions.
#pragma once

#include "VELDictionary.h"

namespace qzy::internal {

// The creation function registered for iImplMeta, or else for the nearest of its bases, and the interface
// iIID. With iComponent, an entry whose condition answers 0 for it is passed over; without, conditions are
// not asked.
VELTieCreateFunction LookupTieCreation(const VELMetaClass* iImplMeta, const VELIID& iIID,
                                       VELBaseUnknown* iComponent);

}  // namespace qzy::internal
