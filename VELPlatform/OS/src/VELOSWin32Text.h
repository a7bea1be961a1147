// UTF-8 (the platform's narrow text) to and from UTF-16 (the Win32 API's), and the wide form of a path.
#pragma once

#include <string>
#include <string_view>

namespace velos {

// False (and `wide` empty) when `utf8` is not valid UTF-8.
bool ToWide(std::string_view utf8, std::wstring& wide);
// A lone surrogate in `wide` becomes U+FFFD; `exact` (when given) tells whether none did.
std::string ToUtf8(std::wstring_view wide, bool* exact = nullptr);

// The wide form of a canonical path ("C:\a\b") for the file functions: with the "\\?\" prefix when it is
// longer than the classic limit, so that deep trees stay reachable. False when `path` is not valid UTF-8.
bool WidePath(std::string_view path, std::wstring& wide);

}  // namespace velos
