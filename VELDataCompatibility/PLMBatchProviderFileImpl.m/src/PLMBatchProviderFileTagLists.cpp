// Placeholder bodies, replaced as each side of the provider lands.
#include "PLMBatchProviderFileAdapter.h"

VELListValVELUnicodeString PLMBatchProviderFileAdapter::GetListOfTagParameter() { return {}; }

VELListValVELUnicodeString PLMBatchProviderFileAdapter::GetListOfValuatedTags() { return {}; }

