// Placeholder bodies, replaced as each side of the provider lands.
#include "PLMBatchProviderFileAdapter.h"

HRESULT PLMBatchProviderFileAdapter::ApplyInternalOption(VELUnicodeString&, short&, short&, short&) { return E_NOTIMPL; }

