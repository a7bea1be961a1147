// Placeholder bodies, replaced as each side of the provider lands.
#include "PLMBatchProviderFileAdapter.h"

HRESULT PLMBatchProviderFileAdapter::ValidateDoc(VELUnicodeString&, VELListValVELUnicodeString, int&, VELUnicodeString*) { return E_NOTIMPL; }

HRESULT PLMBatchProviderFileAdapter::GetDisplayName(VELUnicodeString, VELUnicodeString&, int&, VELUnicodeString*) { return E_NOTIMPL; }

HRESULT PLMBatchProviderFileAdapter::GetDisplayNames(VELListValVELBaseUnknown_var&, VELListValVELUnicodeString&, VELUnicodeString*) { return E_NOTIMPL; }

HRESULT PLMBatchProviderFileAdapter::GetExtension(VELUnicodeString, VELUnicodeString&, int&, VELUnicodeString*) { return E_NOTIMPL; }

