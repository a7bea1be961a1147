// Placeholder bodies, replaced as each side of the provider lands.
#include "PLMBatchProviderFileAdapter.h"

HRESULT PLMBatchProviderFileAdapter::OpenDocument(VELBaseUnknown*, VELListValVELBaseUnknown_var&, int&, VELUnicodeString&) { return E_NOTIMPL; }

HRESULT PLMBatchProviderFileAdapter::OpenDocuments(VELListValVELBaseUnknown_var&, VELListValVELBaseUnknown_var&, VELRawCollint&, VELListValVELUnicodeString&) { return E_NOTIMPL; }

VELIDocEnvironment* PLMBatchProviderFileAdapter::GetDocEnvironment() { return nullptr; }

