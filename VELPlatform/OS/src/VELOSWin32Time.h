// The times of the Win32 API in the units of the OS layer.
#pragma once

#include <cstdint>

#include "VELOSWin32.h"

namespace velos {

// A FILETIME (100 ns units since 1601) in nanoseconds since 1970.
inline std::int64_t NanosecondsSinceEpoch(const FILETIME& iTime) {
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(iTime.dwHighDateTime) << 32) | iTime.dwLowDateTime);
  constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;
  return (ticks - kTicksFrom1601To1970) * 100;
}

}  // namespace velos
