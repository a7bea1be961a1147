/*
 * Splits a text into parts, one per call, resuming at a stored position. Leading separators are
 * skipped, so a run of them yields no empty part, and a call with nothing left returns an empty
 * string.
 */
#include "VELToken.h"

#include "VELUtf.h"

namespace {

// A separator is one code unit; surrogate halves never separate, so no part splits a pair.
bool IsSeparator(char16_t iUnit, const std::u16string& iSeparators) {
  return !velsystem::IsSurrogate(iUnit) && iSeparators.find(iUnit) != std::u16string::npos;
}

}  // namespace

VELToken::VELToken(const VELUnicodeString& iText, int /*iMode*/) : _text(iText) {}

VELUnicodeString VELToken::GetNextToken(const VELUnicodeString& iSeparators, char16_t* oSeparator) {
  const std::u16string& text = _text.Utf16();
  const std::u16string& separators = iSeparators.Utf16();
  auto position = static_cast<std::size_t>(_position);
  while (position < text.size() && IsSeparator(text[position], separators)) ++position;
  const std::size_t start = position;
  while (position < text.size() && !IsSeparator(text[position], separators)) ++position;
  const std::size_t end = position;
  char16_t separator = 0;
  // The separator is consumed with its part: "a,,b" gives "a" and position 2, then "b" with
  // separator 0.
  if (position < text.size()) separator = text[position++];
  _position = static_cast<int>(position);
  if (oSeparator) *oSeparator = separator;
  return VELUnicodeString(text.substr(start, end - start));
}
