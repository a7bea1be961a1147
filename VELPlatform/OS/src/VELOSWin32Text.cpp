/*
 * Converts between UTF-8 and UTF-16 with the system's functions, each time asking for the size
 * first and then filling a buffer of that size. The two directions differ on bad input: ToWide()
 * refuses it, while ToUtf8() converts it and reports the loss through `exact`.
 */
#include "VELOSWin32Text.h"

#include <climits>

#include "VELOSWin32.h"

namespace velos {
namespace {

// Texts longer than an int counts are refused by both conversions; no path or name comes near.
bool Fits(size_t size) {
  return size < static_cast<size_t>(INT_MAX);
}

bool HasLoneSurrogate(std::wstring_view wide) {
  for (size_t i = 0; i < wide.size(); ++i) {
    const wchar_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A high surrogate followed by a low one is a pair, such as D83D DE00; both units are
      // skipped.
      if (i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      return true;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) return true;
  }
  return false;
}

}  // namespace

bool ToWide(std::string_view utf8, std::wstring& wide) {
  wide.clear();
  if (utf8.empty()) return true;
  if (!Fits(utf8.size())) return false;
  const int length = static_cast<int>(utf8.size());
  const int needed = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (needed <= 0) return false;
  wide.resize(static_cast<size_t>(needed));
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), needed) !=
      needed) {
    wide.clear();
    return false;
  }
  return true;
}

std::string ToUtf8(std::wstring_view wide, bool* exact) {
  // Set before the early returns, so an empty text counts as exact.
  if (exact != nullptr) *exact = !HasLoneSurrogate(wide);
  std::string utf8;
  if (wide.empty() || !Fits(wide.size())) return utf8;
  const int length = static_cast<int>(wide.size());
  const int needed = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return utf8;
  utf8.resize(static_cast<size_t>(needed));
  if (::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), needed, nullptr, nullptr) !=
      needed) {
    utf8.clear();
  }
  return utf8;
}

// Length is measured in UTF-16 units after conversion: 247 stay as they are, 248 get the prefix. A
// path already starting with two backslashes is left unchanged.
bool WidePath(std::string_view path, std::wstring& wide) {
  if (!ToWide(path, wide)) return false;
  // 248: the longest directory name the classic functions take (MAX_PATH less room for an 8.3 name).
  if (wide.size() >= 248 && wide.rfind(L"\\\\", 0) != 0) wide.insert(0, L"\\\\?\\");
  return true;
}

}  // namespace velos
