#include "VELNumberText.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace velsystem {

namespace {

bool IsBlank(char16_t iUnit) {
  return iUnit == u' ' || iUnit == u'\t' || iUnit == u'\n' || iUnit == u'\v' || iUnit == u'\f' ||
         iUnit == u'\r';
}

bool IsDigit(char iChar) {
  return iChar >= '0' && iChar <= '9';
}

// One validated conversion: the directive text ("%-08x") and its letter.
struct Conversion {
  std::string directive;
  char letter = 0;
};

// Parses the conversion that starts at iFormat[ioPos] (just after the '%'); advances past it.
std::optional<Conversion> ParseConversion(std::string_view iFormat, std::size_t& ioPos) {
  Conversion conversion;
  conversion.directive = "%";
  bool alternate = false;
  while (ioPos < iFormat.size()) {
    const char flag = iFormat[ioPos];
    if (flag != '-' && flag != '+' && flag != ' ' && flag != '0' && flag != '#') break;
    alternate = alternate || flag == '#';
    conversion.directive.push_back(flag);
    ++ioPos;
  }
  int widthDigits = 0;
  while (ioPos < iFormat.size() && IsDigit(iFormat[ioPos])) {
    if (++widthDigits > 2) return std::nullopt;
    conversion.directive.push_back(iFormat[ioPos++]);
  }
  if (ioPos >= iFormat.size()) return std::nullopt;
  const char letter = iFormat[ioPos++];
  switch (letter) {
    case 'd':
    case 'i':
    case 'u':
      if (alternate) return std::nullopt;  // '#' has no meaning for decimal conversions
      break;
    case 'x':
    case 'X':
      break;
    default:
      return std::nullopt;
  }
  conversion.directive.push_back(letter);
  conversion.letter = letter;
  return conversion;
}

std::string FormatOne(const Conversion& iConversion, int iNumber) {
  // The widest result is a width of 99 characters; the buffer holds it with room to spare.
  char buffer[128];
  const bool isSigned = iConversion.letter == 'd' || iConversion.letter == 'i';
  // The directive was validated above to be exactly one int conversion, so passing it as the format is safe.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int written = isSigned ? std::snprintf(buffer, sizeof buffer, iConversion.directive.c_str(), iNumber)
                               : std::snprintf(buffer, sizeof buffer, iConversion.directive.c_str(),
                                               static_cast<unsigned>(iNumber));
#pragma GCC diagnostic pop
  if (written < 0) return {};
  return std::string(buffer, static_cast<std::size_t>(written) < sizeof buffer
                                 ? static_cast<std::size_t>(written)
                                 : sizeof buffer - 1);
}

}  // namespace

std::optional<int> ParseDecimalInt(std::u16string_view iText) {
  std::size_t pos = 0;
  while (pos < iText.size() && IsBlank(iText[pos])) ++pos;
  bool negative = false;
  if (pos < iText.size() && (iText[pos] == u'+' || iText[pos] == u'-')) negative = iText[pos++] == u'-';
  const std::size_t firstDigit = pos;
  // Accumulate as a negative value so that INT_MIN is reachable; saturate past the int range.
  constexpr std::int64_t kLimit = static_cast<std::int64_t>(INT_MAX) + 1;
  std::int64_t magnitude = 0;
  while (pos < iText.size() && iText[pos] >= u'0' && iText[pos] <= u'9') {
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (iText[pos] - u'0');
    ++pos;
  }
  if (pos == firstDigit) return std::nullopt;
  if (negative) return magnitude >= kLimit ? INT_MIN : static_cast<int>(-magnitude);
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

std::optional<std::string> FormatInt(int iNumber, std::string_view iFormat) {
  std::string out;
  bool converted = false;
  std::size_t pos = 0;
  while (pos < iFormat.size()) {
    const char c = iFormat[pos++];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (pos < iFormat.size() && iFormat[pos] == '%') {
      out.push_back('%');
      ++pos;
      continue;
    }
    if (converted) return std::nullopt;  // a second conversion would read an argument that is not there
    const std::optional<Conversion> conversion = ParseConversion(iFormat, pos);
    if (!conversion) return std::nullopt;
    out += FormatOne(*conversion, iNumber);
    converted = true;
  }
  if (!converted) return std::nullopt;
  return out;
}

}  // namespace velsystem
