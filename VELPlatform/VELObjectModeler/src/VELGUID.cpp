/*
 * Compares identifiers field by field and derives them from names, a null name being hashed as
 * empty text.
 */
#include "VELGUID.h"

#include <cstring>

#include "VELGUIDHash.h"

bool VELGUID::operator==(const VELGUID& iOther) const {
  return data1 == iOther.data1 && data2 == iOther.data2 && data3 == iOther.data3 &&
         std::memcmp(data4, iOther.data4, sizeof data4) == 0;
}

VELGUID VELGUIDFromName(const char* iName) {
  return qzy::internal::GuidFromName(iName ? iName : "");
}
