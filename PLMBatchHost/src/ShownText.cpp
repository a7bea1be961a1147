#include "ShownText.h"

#include <cstdio>

#include "VELUnicodeString.h"

namespace plmbatch {
namespace {

std::string WellFormed(std::string_view iText) {
  return VELUnicodeString(iText).ToUtf8();
}

}  // namespace

bool IsValidUtf8(std::string_view iText) {
  for (const char c : iText)
    if (static_cast<unsigned char>(c) >= 0x80) return WellFormed(iText) == iText;
  return true;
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
      ++i;
    } else if (byte == 0xE2 && next == 0x80 && (third == 0xA8 || third == 0xA9)) {  // U+2028, U+2029
      shown += third == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      shown += text[i];
    }
  }
  return shown;
}

}  // namespace plmbatch
