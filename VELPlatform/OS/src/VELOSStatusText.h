// Building the failure sentences of a Status, and the text checks shared by the path functions.
#pragma once

#include <string>
#include <string_view>

#include "VELOS.h"

namespace velos {

// "<subject>: <what>" with code `code`.
Status Failure(int code, std::string_view subject, std::string_view what);
// "<subject>: <what>: <system text of error>" with code `error`.
Status ErrnoFailure(int error, std::string_view subject, std::string_view what);

// The text with a NUL shown as "\0" and each byte that is not part of valid UTF-8 as "\xNN", so that a
// message naming a bad path is itself valid UTF-8.
std::string Printable(std::string_view text);

bool IsValidUtf8(std::string_view text);

}  // namespace velos
