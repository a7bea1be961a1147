// VELTime: a moment, by default the current time.
#pragma once

#include <cstdint>

#include "VELSystemExport.h"
#include "VELUnicodeString.h"

class VEL_SYSTEM_EXPORT VELTime {
 public:
  VELTime();  // now
  explicit VELTime(std::int64_t iSecondsSinceEpoch);

  // The time in local time, formatted with the strftime letters of iFormat ("%Y.%m.%d_%H.%M.%S" gives
  // 2021.03.04_17.05.09). iMode is reserved (pass 0).
  VELUnicodeString ConvertToString(const char* iFormat, int iMode = 0) const;
  std::int64_t GetSecondsSinceEpoch() const { return _seconds; }

 private:
  std::int64_t _seconds;
};
