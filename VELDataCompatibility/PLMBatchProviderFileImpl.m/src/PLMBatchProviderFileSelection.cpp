// Placeholder bodies, replaced as each side of the provider lands.
#include "PLMBatchProviderFileAdapter.h"

HRESULT PLMBatchProviderFileAdapter::SelectObjectsFromXML(VELListValVELUnicodeString, VELUnicodeString*) { return E_NOTIMPL; }

HRESULT PLMBatchProviderFileAdapter::GetObjectfromXML(const VELListValVELUnicodeString&, VELListPtrVELBaseUnknown&) { return E_NOTIMPL; }

HRESULT PLMBatchProviderFileAdapter::GetXMLforObject(VELBaseUnknown*, VELUnicodeString&) { return E_NOTIMPL; }

HRESULT PLMBatchProviderFileAdapter::DefineObjectReportPath(VELBaseUnknown*) { return E_NOTIMPL; }

