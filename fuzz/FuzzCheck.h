// What the harnesses share: a property check that stops the run with a message libFuzzer keeps beside the
// input that broke it, and the splitting of one input into several texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzcheck {

// Aborts (which libFuzzer reports as a crash and saves the input of) when a property does not hold.
inline void Check(bool iHolds, const char* iProperty) {
  if (iHolds) return;
  std::fprintf(stderr, "property broken: %s\n", iProperty);
  std::abort();
}

// The input cut at its first (iCount - 1) newlines into iCount texts (missing ones are empty).
inline std::vector<std::string> Fields(const std::uint8_t* iData, std::size_t iSize, std::size_t iCount) {
  std::string_view rest(reinterpret_cast<const char*>(iData), iSize);
  std::vector<std::string> fields;
  while (fields.size() + 1 < iCount) {
    const std::size_t newline = rest.find('\n');
    if (newline == std::string_view::npos) break;
    fields.emplace_back(rest.substr(0, newline));
    rest.remove_prefix(newline + 1);
  }
  fields.emplace_back(rest);
  fields.resize(iCount);
  return fields;
}

// The input read as UTF-16 code units (any sequence, lone surrogates included).
inline std::u16string CodeUnits(const std::uint8_t* iData, std::size_t iSize) {
  std::u16string units(iSize / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(iData[2 * i] | (iData[2 * i + 1] << 8));
  return units;
}

// True when no surrogate of the text is unpaired.
inline bool IsWellFormed(std::u16string_view iText) {
  for (std::size_t i = 0; i < iText.size(); ++i) {
    const char16_t c = iText[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == iText.size() || iText[i + 1] < 0xDC00 || iText[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// True when the bytes are valid UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view iText);

}  // namespace fuzzcheck
