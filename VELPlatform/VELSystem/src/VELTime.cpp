#include "VELTime.h"

#include <ctime>
#include <string>

#include "VELOS.h"

VELTime::VELTime() : _seconds(velos::Now()) {}

VELTime::VELTime(std::int64_t iSecondsSinceEpoch) : _seconds(iSecondsSinceEpoch) {}

VELUnicodeString VELTime::ConvertToString(const char* iFormat, int /*iMode*/) const {
  if (!iFormat || !*iFormat) return VELUnicodeString();
  const std::tm local = velos::LocalTime(_seconds);
  // strftime answers 0 both for a buffer too small and for an empty result: grow a few times, then
  // take the result as empty.
  std::string buffer(256, '\0');
  for (int attempt = 0; attempt < 8; ++attempt) {
    // The caller's format is the point of this function; strftime reads no argument list, so an
    // unchecked format cannot make it read outside what it is given.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const std::size_t written = std::strftime(buffer.data(), buffer.size(), iFormat, &local);
#pragma GCC diagnostic pop
    if (written > 0) {
      buffer.resize(written);
      return VELUnicodeString(std::string_view(buffer));
    }
    buffer.resize(buffer.size() * 2);
  }
  return VELUnicodeString();
}
