#include "VELUnicodeString.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "VELNumberText.h"
#include "VELOS.h"
#include "VELUtf.h"

using velsystem::IsHighSurrogate;
using velsystem::IsLowSurrogate;

namespace {

int ClampPosition(std::int64_t iPosition, int iLength) {
  return static_cast<int>(std::clamp<std::int64_t>(iPosition, 0, iLength));
}

// True when iPosition falls between the two halves of a surrogate pair.
bool InsidePair(const std::u16string& iText, std::size_t iPosition) {
  return iPosition > 0 && iPosition < iText.size() && IsLowSurrogate(iText[iPosition]) &&
         IsHighSurrogate(iText[iPosition - 1]);
}

// A position in [0, length] moved to the start of the pair it would cut.
int AlignToPairStart(const std::u16string& iText, int iPosition) {
  return InsidePair(iText, static_cast<std::size_t>(iPosition)) ? iPosition - 1 : iPosition;
}

// First occurrence at or after iFrom, skipping matches whose start or end would cut a pair (possible only
// when iNeedle begins or ends with a lone surrogate).
int FindForwards(const std::u16string& iText, const std::u16string& iNeedle, std::size_t iFrom) {
  for (std::size_t at = iText.find(iNeedle, iFrom); at != std::u16string::npos;
       at = iText.find(iNeedle, at + 1)) {
    if (!InsidePair(iText, at) && !InsidePair(iText, at + iNeedle.size())) return static_cast<int>(at);
  }
  return -1;
}

int FindBackwards(const std::u16string& iText, const std::u16string& iNeedle, std::size_t iFrom) {
  for (std::size_t at = iText.rfind(iNeedle, iFrom); at != std::u16string::npos;
       at = at == 0 ? std::u16string::npos : iText.rfind(iNeedle, at - 1)) {
    if (!InsidePair(iText, at) && !InsidePair(iText, at + iNeedle.size())) return static_cast<int>(at);
  }
  return -1;
}

}  // namespace

VELUnicodeString::VELUnicodeString(const char* iUtf8)
    : _text(iUtf8 ? velsystem::Utf8ToUtf16(iUtf8) : std::u16string()) {}

VELUnicodeString::VELUnicodeString(std::string_view iUtf8) : _text(velsystem::Utf8ToUtf16(iUtf8)) {}

VELUnicodeString::VELUnicodeString(std::u16string iUtf16) : _text(std::move(iUtf16)) {}

// The narrow cache is not carried over: it is rebuilt on demand.
VELUnicodeString::VELUnicodeString(const VELUnicodeString& iOther) : _text(iOther._text) {}

VELUnicodeString::VELUnicodeString(VELUnicodeString&& iOther) noexcept
    : _text(std::move(iOther._text)), _narrow(std::move(iOther._narrow)), _narrowValid(iOther._narrowValid) {
  iOther._text.clear();
  iOther._narrow.clear();
  iOther._narrowValid = false;
}

VELUnicodeString& VELUnicodeString::operator=(const VELUnicodeString& iOther) {
  if (this != &iOther) {
    _text = iOther._text;
    Changed();
  }
  return *this;
}

VELUnicodeString& VELUnicodeString::operator=(VELUnicodeString&& iOther) noexcept {
  if (this != &iOther) {
    _text = std::move(iOther._text);
    _narrow = std::move(iOther._narrow);
    _narrowValid = iOther._narrowValid;
    iOther._text.clear();
    iOther._narrow.clear();
    iOther._narrowValid = false;
  }
  return *this;
}

VELUnicodeString& VELUnicodeString::operator=(const char* iUtf8) {
  _text = iUtf8 ? velsystem::Utf8ToUtf16(iUtf8) : std::u16string();
  Changed();
  return *this;
}

VELUnicodeString::~VELUnicodeString() = default;

const char* VELUnicodeString::ConvertToChar() const {
  if (!_narrowValid) {
    _narrow = velsystem::Utf16ToUtf8(_text);
    _narrowValid = true;
  }
  return _narrow.c_str();
}

std::string VELUnicodeString::ToUtf8() const {
  return _narrowValid ? _narrow : velsystem::Utf16ToUtf8(_text);
}

bool VELUnicodeString::operator==(const char* iUtf8) const {
  if (!iUtf8) return _text.empty();
  return _text == velsystem::Utf8ToUtf16(iUtf8);
}

int VELUnicodeString::Compare(const VELUnicodeString& iOther) const {
  return _text == iOther._text ? 2 : 0;
}

VELUnicodeString VELUnicodeString::operator+(const VELUnicodeString& iOther) const {
  return VELUnicodeString(_text + iOther._text);
}

VELUnicodeString& VELUnicodeString::Append(const VELUnicodeString& iOther) {
  _text += iOther._text;  // self-append is safe: basic_string copies before it grows
  Changed();
  return *this;
}

VELUnicodeString VELUnicodeString::SubString(int iStart, int iLength) const {
  if (iLength < 0) return VELUnicodeString();
  const int length = GetLengthInChar();
  const int start = AlignToPairStart(_text, ClampPosition(iStart, length));
  const int end = AlignToPairStart(_text, ClampPosition(static_cast<std::int64_t>(start) + iLength, length));
  return VELUnicodeString(
      _text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

int VELUnicodeString::SearchSubString(const VELUnicodeString& iText, int iFrom, int iMode) const {
  const int length = GetLengthInChar();
  const bool backwards = iMode < 0;
  const int from = AlignToPairStart(_text, backwards && iFrom == -1 ? length : ClampPosition(iFrom, length));
  if (iText._text.empty()) return from;
  const auto at = static_cast<std::size_t>(from);
  return backwards ? FindBackwards(_text, iText._text, at) : FindForwards(_text, iText._text, at);
}

int VELUnicodeString::FindPosition(const VELUnicodeString& iText, int iFrom) const {
  return SearchSubString(iText, iFrom, 1);
}

VELUnicodeString& VELUnicodeString::Insert(int iPosition, const VELUnicodeString& iText) {
  const int position = AlignToPairStart(_text, ClampPosition(iPosition, GetLengthInChar()));
  const std::u16string inserted = iText._text;  // a copy, in case iText is this string
  _text.insert(static_cast<std::size_t>(position), inserted);
  Changed();
  return *this;
}

int VELUnicodeString::ReplaceSubString(const VELUnicodeString& iOld, const VELUnicodeString& iNew) {
  if (iOld._text.empty()) return 0;
  const int at = FindForwards(_text, iOld._text, 0);
  if (at < 0) return 0;
  const std::u16string replacement = iNew._text;  // a copy, in case iNew is this string
  _text.replace(static_cast<std::size_t>(at), iOld._text.size(), replacement);
  Changed();
  return 1;
}

VELUnicodeString& VELUnicodeString::ToUpper() {
  _text = velos::ToUpper(_text);
  Changed();
  return *this;
}

int VELUnicodeString::ConvertToNum(int& oValue, const char* iFormat) const {
  if (iFormat && std::string_view(iFormat) != "%d") return 0;
  const std::optional<int> value = velsystem::ParseDecimalInt(_text);
  if (!value) return 0;
  oValue = *value;
  return 1;
}

int VELUnicodeString::ConvertNumToString(int iNumber, const char* iFormat) {
  const std::optional<std::string> text = velsystem::FormatInt(iNumber, iFormat ? iFormat : "%d");
  if (!text) return 0;
  _text = velsystem::Utf8ToUtf16(*text);
  Changed();
  return 1;
}

VELUnicodeString operator+(const char* iLeft, const VELUnicodeString& iRight) {
  return VELUnicodeString(iLeft) + iRight;
}
