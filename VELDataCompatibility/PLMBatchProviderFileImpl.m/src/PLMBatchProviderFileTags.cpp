// Placeholder bodies, replaced as each side of the provider lands.
#include "PLMBatchProviderFileAdapter.h"

int PLMBatchProviderFileAdapter::SetParameterValue(VELUnicodeString, VELListValVELUnicodeString, VELUnicodeString*) { return 0; }

VELListValVELUnicodeString PLMBatchProviderFileAdapter::GetParameterValue(VELUnicodeString, VELUnicodeString*) { return {}; }

