// Case mapping with the system's own tables (LCMapStringEx, invariant locale, linguistic casing). It maps
// one character to one, so "ß" stays as it is, as everywhere on Windows. Folding is the lower case of the
// upper case, so that "Σ", "σ" and "ς" fold alike and the Kelvin sign folds to "k".
#include <climits>

#include "VELOSWin32.h"
#include "VELOSWin32Text.h"

namespace velos {
namespace {

// LCMapStringEx counts in int; longer texts go through in pieces that never split a surrogate pair.
constexpr size_t kPiece = size_t{1} << 28;

bool IsLeadSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

std::u16string Map(std::u16string_view text, DWORD flags) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  std::u16string out;
  out.reserve(text.size());
  while (!text.empty()) {
    size_t length = text.size() < kPiece ? text.size() : kPiece;
    if (length < text.size() && IsLeadSurrogate(text[length - 1])) --length;
    const std::u16string_view piece = text.substr(0, length);
    const size_t start = out.size();
    const auto* source = reinterpret_cast<const wchar_t*>(piece.data());
    const int needed = ::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, source, static_cast<int>(length),
                                       nullptr, 0, nullptr, nullptr, 0);
    if (needed > 0) {
      out.resize(start + static_cast<size_t>(needed));
      const int produced =
          ::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, source, static_cast<int>(length),
                          reinterpret_cast<wchar_t*>(out.data() + start), needed, nullptr, nullptr, 0);
      out.resize(start + static_cast<size_t>(produced > 0 ? produced : 0));
    }
    if (out.size() == start) out.append(piece);  // cannot happen for valid arguments; keep the text
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace

std::u16string ToUpper(std::u16string_view text) {
  return Map(text, LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING);
}

std::u16string FoldCase(std::u16string_view text) {
  return Map(ToUpper(text), LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING);
}

std::string ComparedName(std::string_view name) {
  std::wstring wide;
  if (!ToWide(name, wide)) return std::string(name);
  const std::u16string folded = FoldCase(std::u16string(wide.begin(), wide.end()));
  return ToUtf8(std::wstring(folded.begin(), folded.end()));
}

}  // namespace velos
