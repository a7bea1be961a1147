// Names of the temporary files that a copy makes beside its target: the reserved prefix, then the id of the
// creating process, so that a later run can tell the leftovers of a killed process from a copy in progress.
#pragma once

#include <string>

namespace velos {

// TempPrefix() + "<pid>-<random hex>".
std::string NewTempName();

}  // namespace velos
