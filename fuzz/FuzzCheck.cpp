/*
 * Walks the bytes one sequence at a time, rebuilding each code point from its lead and
 * continuation bytes, and stops at the first bad one.
 */
#include "FuzzCheck.h"

namespace fuzzcheck {

bool IsValidUtf8(std::string_view iText) {
  std::size_t i = 0;
  while (i < iText.size()) {
    const auto lead = static_cast<unsigned char>(iText[i]);
    std::size_t length = 0;
    std::uint32_t code = 0, least = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // Keeps iText[i + k] below inside a text that ends mid-sequence.
    if (i + length > iText.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(iText[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Needs the whole value: C0 80 has well-formed bytes but decodes to 0, under the two-byte
    // least of 0x80.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace fuzzcheck
