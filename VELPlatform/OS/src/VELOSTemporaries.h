// Names of the temporary files that a copy makes beside its target: the reserved prefix, then the id of the
// creating process, so that a later run can tell the leftovers of a killed process from a copy in progress.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velos {

// TempPrefix() + "<pid>-<random hex>"; one implementation per back-end (the id and the random bits).
std::string NewTempName();

// TempPrefix() + "<pid>-<16 hex digits of bits>".
std::string TempNameOf(unsigned long pid, std::uint64_t bits);

// The id of the process that made `name`, or 0 when `name` is not one of our temporary files.
unsigned long CreatorOf(std::string_view name);

}  // namespace velos
