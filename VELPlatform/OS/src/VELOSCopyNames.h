// The names a copy works with, on every system: how a file is named in a message, the check that a name is
// one plain file name, and the names a replaced file's back-up may take.
#pragma once

#include <string>
#include <string_view>

#include "VELOS.h"

namespace velos {

// "<dir>\<name>", with no doubled separator.
std::string Shown(std::string_view dir, std::string_view name);

// Ok when `name` is one safe, valid UTF-8 component; else an EINVAL failure naming dir\name.
Status CheckCopyName(std::string_view name, std::string_view dir);

// How many numbered back-up names (.1, .2, ...) are tried after the plain one.
inline constexpr int kMostNumberedBackUps = 9999;

// The back-up names of a replaced entry: backUpName (number 0), then backUpName.1, .2, ...
std::string BackUpCandidate(std::string_view backUpName, int number);

}  // namespace velos
