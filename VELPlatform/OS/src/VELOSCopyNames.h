// The names a copy works with, on every system: how a file is named in a message, and the check that a
// name is one plain file name.
#pragma once

#include <string>
#include <string_view>

#include "VELOS.h"

namespace velos {

// "<dir>\<name>", with no doubled separator.
std::string Shown(std::string_view dir, std::string_view name);

// Ok when `name` is one safe, valid UTF-8 component; else an EINVAL failure naming dir\name.
Status CheckCopyName(std::string_view name, std::string_view dir);

}  // namespace velos
