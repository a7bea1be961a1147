// Reading and writing one int as text, for VELUnicodeString::ConvertToNum and ConvertNumToString.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velsystem {

// Reads a decimal integer from the start of iText like strtol: optional blanks, an optional sign, then
// digits (the first non-digit ends the number). Out-of-range values are clamped to INT_MIN or INT_MAX.
// No digit at all: nullopt.
std::optional<int> ParseDecimalInt(std::u16string_view iText);

// Writes iNumber with a printf format made of any text and exactly one int conversion: %d, %i, %u, %x or
// %X with optional flags (- + blank 0, and # for %x/%X) and a width of at most two digits; "%%" is a
// literal percent sign. Any other format: nullopt.
std::optional<std::string> FormatInt(int iNumber, std::string_view iFormat);

}  // namespace velsystem
