// How the tests print platform strings in their failure messages.
#pragma once

#include <ostream>

#include "VELUnicodeString.h"

inline void PrintTo(const VELUnicodeString& iText, std::ostream* ioStream) {
  *ioStream << '"' << iText.ToUtf8() << '"';
}
