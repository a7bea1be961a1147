// The clock and local time from the system: the time zone and its daylight-saving rules are the ones
// Windows is set to.
#include <cstdint>

#include "VELOSWin32.h"

namespace velos {
namespace {

// 100-nanosecond intervals between 1601-01-01 (the FILETIME epoch) and 1970-01-01.
constexpr std::int64_t kEpochOffset = 116444736000000000LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;

std::int64_t DaysFromCivil(int year, int month, int day) {  // month 1..12
  year -= month <= 2 ? 1 : 0;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

}  // namespace

std::int64_t Now() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  return (ticks - kEpochOffset) / kTicksPerSecond;
}

std::tm LocalTime(std::int64_t secondsSinceEpoch) {
  std::tm local{};
  constexpr std::int64_t kFirst = -kEpochOffset / kTicksPerSecond;  // 1601-01-01
  constexpr std::int64_t kLast = (INT64_MAX - kEpochOffset) / kTicksPerSecond;
  if (secondsSinceEpoch < kFirst || secondsSinceEpoch > kLast) return local;
  const std::int64_t ticks = secondsSinceEpoch * kTicksPerSecond + kEpochOffset;
  FILETIME file{static_cast<DWORD>(ticks & 0xFFFFFFFF),
                static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32)};
  SYSTEMTIME utc{}, here{};
  TIME_ZONE_INFORMATION zone{};
  if (!::FileTimeToSystemTime(&file, &utc)) return local;  // out of the representable range
  ::GetTimeZoneInformation(&zone);
  if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &here)) return local;
  local.tm_year = here.wYear - 1900;
  local.tm_mon = here.wMonth - 1;
  local.tm_mday = here.wDay;
  local.tm_hour = here.wHour;
  local.tm_min = here.wMinute;
  local.tm_sec = here.wSecond;
  local.tm_wday = here.wDayOfWeek;
  local.tm_yday =
      static_cast<int>(DaysFromCivil(here.wYear, here.wMonth, here.wDay) - DaysFromCivil(here.wYear, 1, 1));
  // Daylight saving is in force when the offset from UTC is not the zone's standard one.
  const std::int64_t offsetMinutes =
      (DaysFromCivil(here.wYear, here.wMonth, here.wDay) - DaysFromCivil(utc.wYear, utc.wMonth, utc.wDay)) *
          1440 +
      (here.wHour - utc.wHour) * 60 + (here.wMinute - utc.wMinute);
  local.tm_isdst = offsetMinutes != -(zone.Bias + zone.StandardBias) ? 1 : 0;
  return local;
}

}  // namespace velos
