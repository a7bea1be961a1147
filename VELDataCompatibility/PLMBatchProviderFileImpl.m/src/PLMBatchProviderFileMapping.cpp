// Placeholder bodies, replaced as each side of the provider lands.
#include "PLMBatchProviderFileAdapter.h"

VELUnicodeString PLMBatchProviderFileAdapter::BuildMappingDirInfo(VELUnicodeString, VELUnicodeString, VELUnicodeString) { return {}; }

void PLMBatchProviderFileAdapter::SplitMappingDirInfo(VELUnicodeString, VELUnicodeString&, VELUnicodeString&, VELUnicodeString&) {}

void PLMBatchProviderFileAdapter::SetOutputMappingDir(const VELListValVELUnicodeString&) {}

VELListValVELUnicodeString& PLMBatchProviderFileAdapter::GetOutputMappingDir() { return _directoryMapping; }

VELUnicodeString PLMBatchProviderFileAdapter::GetOutputTargetDir() { return _defaultTargetDir; }

VELUnicodeString PLMBatchProviderFileAdapter::getAndCreateTargetDir(VELUnicodeString&) { return {}; }

int PLMBatchProviderFileAdapter::CreateDirectoryRecursive(VELUnicodeString&) { return 0; }

