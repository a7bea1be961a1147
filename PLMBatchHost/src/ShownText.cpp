/*
 * Turns names of arbitrary bytes into text that fits on one line. LineText first makes sure of
 * well-formed UTF-8 with the strict scan of FirstNonUtf8Byte, then walks the bytes and replaces
 * control, line-breaking and direction characters with visible escapes. HexBytes stands apart and
 * gives the bytes themselves without any decoding.
 */
#include "ShownText.h"

#include <cstdio>

#include "VELUnicodeString.h"

namespace plmbatch {
namespace {

std::string WellFormed(std::string_view iText) {
  return VELUnicodeString(iText).ToUtf8();
}

// The bidirectional control (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) whose UTF-8
// begins with these bytes, or 0.
unsigned BidiControl(unsigned char iFirst, unsigned char iSecond, unsigned char iThird) {
  if (iFirst == 0xD8 && iSecond == 0x9C) return 0x061C;
  if (iFirst != 0xE2) return 0;
  // The third byte carries the low six bits above 0x80: E2 80 AE gives 0x2000 + 0x2E = U+202E, and
  // E2 81 A6 gives 0x2040 + 0x26 = U+2066.
  if (iSecond == 0x80 && (iThird == 0x8E || iThird == 0x8F || (iThird >= 0xAA && iThird <= 0xAE)))
    return 0x2000u + (iThird - 0x80u);
  if (iSecond == 0x81 && iThird >= 0xA6 && iThird <= 0xA9) return 0x2040u + (iThird - 0x80u);
  return 0;
}

}  // namespace

bool IsValidUtf8(std::string_view iText) {
  return FirstNonUtf8Byte(iText) == std::string_view::npos;
}

std::size_t FirstNonUtf8Byte(std::string_view iText) {
  for (std::size_t i = 0; i < iText.size();) {
    const auto lead = static_cast<unsigned char>(iText[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The sequence's length and the range of its second byte, which rules out overlong forms, surrogates
    // and code points above U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      // Without this bound ED A0 80 would pass as the surrogate U+D800.
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    // A sequence cut off by the end counts as ill-formed, and the check keeps the loop below
    // inside the text.
    if (i + length > iText.size()) return i;
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(iText[i + k]);
      // Returns the start of the sequence, not the byte that breaks it: the bytes 61 E2 28 give 1.
      if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

std::string HexBytes(std::string_view iText) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(iText.size() * 2);
  for (const char c : iText) {
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

std::string LineText(std::string_view iText) {
  const std::string text = IsValidUtf8(iText) ? std::string(iText) : WellFormed(iText);
  std::string shown;
  shown.reserve(text.size());
  char escape[12];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Past the end these are 0, which fits none of the multi-byte cases below.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    const auto third = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
    if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\r') {
      shown += "\\r";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080 to U+009F
      std::snprintf(escape, sizeof escape, "\\u%04X", next);
      shown += escape;
      // Skips the rest of the sequence, whose bytes would otherwise be copied on their own and
      // leave ill-formed text.
      ++i;
    } else if (byte == 0xE2 && next == 0x80 && (third == 0xA8 || third == 0xA9)) {  // U+2028, U+2029
      shown += third == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else if (const unsigned bidi = BidiControl(byte, next, third); bidi != 0) {
      // A control of the text's direction would make a name look like another one.
      std::snprintf(escape, sizeof escape, "\\u%04X", bidi);
      shown += escape;
      i += bidi == 0x061C ? 1 : 2;
    } else {
      shown += text[i];
    }
  }
  return shown;
}

}  // namespace plmbatch
