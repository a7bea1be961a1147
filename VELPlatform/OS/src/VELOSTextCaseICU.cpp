// Unicode case mapping with ICU: full mappings of the root locale, so "ß" upper-cases to "SS".
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <climits>

#include "VELOS.h"

namespace velos {
namespace {

// ICU counts in int32_t; longer texts go through in pieces that never split a surrogate pair.
constexpr size_t kPiece = size_t{1} << 28;

template <typename Map>
std::u16string MapText(std::u16string_view text, Map map) {
  std::u16string out;
  out.reserve(text.size());
  while (!text.empty()) {
    size_t length = text.size() < kPiece ? text.size() : kPiece;
    if (length < text.size() && U16_IS_LEAD(text[length - 1])) --length;
    const std::u16string_view piece = text.substr(0, length);
    const size_t start = out.size();
    int32_t capacity = static_cast<int32_t>(length + length / 2 + 8);
    for (int attempt = 0; attempt < 2; ++attempt) {
      out.resize(start + static_cast<size_t>(capacity));
      UErrorCode error = U_ZERO_ERROR;
      const int32_t produced =
          map(out.data() + start, capacity, piece.data(), static_cast<int32_t>(length), &error);
      if (U_SUCCESS(error)) {
        out.resize(start + static_cast<size_t>(produced));
        break;
      }
      if (error != U_BUFFER_OVERFLOW_ERROR || attempt == 1) {
        out.resize(start);
        out.append(piece);  // cannot happen for valid arguments; keep the text rather than lose it
        break;
      }
      capacity = produced;
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace

std::u16string ToUpper(std::u16string_view text) {
  return MapText(text,
                 [](UChar* dest, int32_t capacity, const UChar* src, int32_t length, UErrorCode* error) {
                   return u_strToUpper(dest, capacity, src, length, "", error);
                 });
}

std::u16string FoldCase(std::u16string_view text) {
  return MapText(text,
                 [](UChar* dest, int32_t capacity, const UChar* src, int32_t length, UErrorCode* error) {
                   return u_strFoldCase(dest, capacity, src, length, U_FOLD_CASE_DEFAULT, error);
                 });
}

std::string ComparedName(std::string_view name) {
  return std::string(name);
}

}  // namespace velos
