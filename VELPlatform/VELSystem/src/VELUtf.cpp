#include "VELUtf.h"

#include <cstddef>
#include <cstdint>

namespace velsystem {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& ioOut, char32_t iCodePoint) {
  if (iCodePoint < 0x10000) {
    ioOut.push_back(static_cast<char16_t>(iCodePoint));
  } else {
    const char32_t offset = iCodePoint - 0x10000;
    ioOut.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
    ioOut.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
  }
}

void AppendUtf8(std::string& ioOut, char32_t iCodePoint) {
  if (iCodePoint < 0x80) {
    ioOut.push_back(static_cast<char>(iCodePoint));
  } else if (iCodePoint < 0x800) {
    ioOut.push_back(static_cast<char>(0xC0 | (iCodePoint >> 6)));
    ioOut.push_back(static_cast<char>(0x80 | (iCodePoint & 0x3F)));
  } else if (iCodePoint < 0x10000) {
    ioOut.push_back(static_cast<char>(0xE0 | (iCodePoint >> 12)));
    ioOut.push_back(static_cast<char>(0x80 | ((iCodePoint >> 6) & 0x3F)));
    ioOut.push_back(static_cast<char>(0x80 | (iCodePoint & 0x3F)));
  } else {
    ioOut.push_back(static_cast<char>(0xF0 | (iCodePoint >> 18)));
    ioOut.push_back(static_cast<char>(0x80 | ((iCodePoint >> 12) & 0x3F)));
    ioOut.push_back(static_cast<char>(0x80 | ((iCodePoint >> 6) & 0x3F)));
    ioOut.push_back(static_cast<char>(0x80 | (iCodePoint & 0x3F)));
  }
}

// The shape of a well-formed sequence starting with a lead byte: its length and the range allowed for
// its second byte, which is where overlong forms, surrogates and values above U+10FFFF are excluded.
struct LeadInfo {
  int length;  // 0: the byte cannot start a sequence
  std::uint8_t secondLow, secondHigh;
};

LeadInfo Classify(std::uint8_t iLead) {
  if (iLead < 0x80) return {1, 0, 0};
  if (iLead < 0xC2) return {0, 0, 0};  // continuation byte, or lead of an overlong 2-byte form
  if (iLead < 0xE0) return {2, 0x80, 0xBF};
  if (iLead == 0xE0) return {3, 0xA0, 0xBF};
  if (iLead == 0xED) return {3, 0x80, 0x9F};  // excludes the surrogates
  if (iLead < 0xF0) return {3, 0x80, 0xBF};
  if (iLead == 0xF0) return {4, 0x90, 0xBF};
  if (iLead < 0xF4) return {4, 0x80, 0xBF};
  if (iLead == 0xF4) return {4, 0x80, 0x8F};  // excludes values above U+10FFFF
  return {0, 0, 0};
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view iUtf8) {
  const std::size_t size = iUtf8.size();
  // The leading ASCII run (all of a usual path or tag) is copied unit for unit, without classification.
  std::size_t i = 0;
  while (i < size && static_cast<std::uint8_t>(iUtf8[i]) < 0x80) ++i;
  std::u16string out(iUtf8.begin(), iUtf8.begin() + static_cast<std::ptrdiff_t>(i));
  if (i == size) return out;
  out.reserve(size);
  while (i < size) {
    const auto lead = static_cast<std::uint8_t>(iUtf8[i]);
    const LeadInfo info = Classify(lead);
    if (info.length == 1) {
      out.push_back(static_cast<char16_t>(lead));
      ++i;
      continue;
    }
    if (info.length == 0) {
      AppendUtf16(out, kReplacement);
      ++i;
      continue;
    }
    char32_t codePoint = lead & (0x7F >> info.length);
    std::size_t next = i + 1;
    bool complete = true;
    for (int k = 1; k < info.length; ++k, ++next) {
      const std::uint8_t low = k == 1 ? info.secondLow : 0x80;
      const std::uint8_t high = k == 1 ? info.secondHigh : 0xBF;
      if (next >= size) {
        complete = false;
        break;
      }
      const auto byte = static_cast<std::uint8_t>(iUtf8[next]);
      if (byte < low || byte > high) {
        complete = false;
        break;
      }
      codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // An ill-formed prefix is replaced as a whole; the byte that broke it starts the next sequence.
    AppendUtf16(out, complete ? codePoint : kReplacement);
    i = next;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view iUtf16) {
  const std::size_t size = iUtf16.size();
  const char16_t* const src = iUtf16.data();
  // The ASCII prefix (all of most paths), a byte a unit, four units a step while they last. The units are
  // read before any byte is written, as a written byte could otherwise be the next unit for all the compiler
  // knows.
  std::string out(size, '\0');
  char* const dst = out.data();
  std::size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    const char16_t a = src[i], b = src[i + 1], c = src[i + 2], d = src[i + 3];
    if ((a | b | c | d) >= 0x80) break;
    dst[i] = static_cast<char>(a);
    dst[i + 1] = static_cast<char>(b);
    dst[i + 2] = static_cast<char>(c);
    dst[i + 3] = static_cast<char>(d);
  }
  for (; i < size && src[i] < 0x80; ++i) dst[i] = static_cast<char>(src[i]);
  if (i == size) return out;
  out.resize(i);
  out.reserve(size + size / 2);
  for (; i < size; ++i) {
    const char16_t unit = iUtf16[i];
    if (!IsSurrogate(unit)) {
      AppendUtf8(out, unit);
    } else if (IsHighSurrogate(unit) && i + 1 < size && IsLowSurrogate(iUtf16[i + 1])) {
      const char32_t codePoint = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                 (static_cast<char32_t>(iUtf16[i + 1]) - 0xDC00);
      AppendUtf8(out, codePoint);
      ++i;
    } else {
      AppendUtf8(out, kReplacement);
    }
  }
  return out;
}

}  // namespace velsystem
