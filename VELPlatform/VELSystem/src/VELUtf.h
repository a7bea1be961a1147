// UTF-8 <-> UTF-16 conversion of the string types. Both directions replace what cannot be converted by
// U+FFFD, so their output is always well formed.
#pragma once

#include <string>
#include <string_view>

namespace velsystem {

// Invalid UTF-8 (a stray continuation byte, an overlong form, an encoded surrogate, a code point above
// U+10FFFF, a truncated sequence) becomes one U+FFFD per maximal ill-formed subsequence.
std::u16string Utf8ToUtf16(std::string_view iUtf8);

// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view iUtf16);

inline bool IsHighSurrogate(char16_t iUnit) {
  return iUnit >= 0xD800 && iUnit <= 0xDBFF;
}
inline bool IsLowSurrogate(char16_t iUnit) {
  return iUnit >= 0xDC00 && iUnit <= 0xDFFF;
}
inline bool IsSurrogate(char16_t iUnit) {
  return iUnit >= 0xD800 && iUnit <= 0xDFFF;
}

}  // namespace velsystem
