// Names as the host shows them: a file name may hold any bytes but "/" and NUL, and none of them may break
// a line of the output or the JSON report.
#pragma once

#include <string>
#include <string_view>

namespace plmbatch {

bool IsValidUtf8(std::string_view iText);
// The offset of the first byte of iText that does not begin a well-formed UTF-8 sequence (an overlong form,
// a surrogate and a code point above U+10FFFF are not); npos when all of iText is UTF-8.
std::size_t FirstNonUtf8Byte(std::string_view iText);

// The bytes of iText as lower-case hexadecimal, two digits each ("ff61" for "\xFFa").
std::string HexBytes(std::string_view iText);

// iText for one line of text output: each ill-formed part of its UTF-8 becomes U+FFFD, and control
// characters, line separators and the controls of the text's direction are escaped ("\n", "\r", "\t",
// "\x1B", "\u0085", "\u2028", "\u202E"), so that a name never ends a line, moves the cursor or looks like
// another.
std::string LineText(std::string_view iText);

}  // namespace plmbatch
