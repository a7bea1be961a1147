// VELGUID: a 128-bit identifier of a class or an interface.
#pragma once

#include <cstdint>

#include "VELObjectModelerExport.h"

struct VELGUID {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];

  VEL_OM_EXPORT bool operator==(const VELGUID& iOther) const;
};

using VELIID = VELGUID;

// A stable identifier derived from a name (the same name gives the same identifier in every process).
VEL_OM_EXPORT VELGUID VELGUIDFromName(const char* iName);
