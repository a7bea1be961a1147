// Placeholder bodies, replaced as each side of the provider lands.
#include "PLMBatchProviderFileAdapter.h"

VELUnicodeString PLMBatchProviderFileAdapter::GetNewName(VELUnicodeString iName) { return iName; }

