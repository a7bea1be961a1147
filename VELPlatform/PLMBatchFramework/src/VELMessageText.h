// Parameters in message texts: /p1 stands for the first parameter, /p2 for the second, and so on.
#pragma once

#include <string>

#include "VELUnicodeString.h"

// The template with each /pN (1 <= N <= iCount) replaced by parameter N. A /pN without a parameter stays
// as written; the parameters' own text is never scanned again.
std::u16string VELSubstituteParameters(const std::u16string& iTemplate, int iCount,
                                       const VELUnicodeString* iParameters);

// The text of a message that has no text in any catalog: iLabel followed by " /p1" ... " /pN".
std::u16string VELFallbackTemplate(const std::string& iLabel, int iCount);
