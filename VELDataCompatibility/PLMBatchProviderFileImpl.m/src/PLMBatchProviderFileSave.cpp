// Placeholder bodies, replaced as each side of the provider lands.
#include "PLMBatchProviderFileAdapter.h"

HRESULT PLMBatchProviderFileAdapter::SaveDocument(VELBaseUnknown*, int, int&, VELUnicodeString*) { return E_NOTIMPL; }

