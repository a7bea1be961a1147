/*
 * Reads the system clock in whole seconds and breaks such a time down into local calendar fields
 * with localtime_r.
 */
#include <time.h>

#include "VELOS.h"

namespace velos {

std::int64_t Now() {
  return static_cast<std::int64_t>(::time(nullptr));
}

std::tm LocalTime(std::int64_t secondsSinceEpoch) {
  const time_t seconds = static_cast<time_t>(secondsSinceEpoch);
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) local = std::tm{};  // out of the representable range
  return local;
}

}  // namespace velos
