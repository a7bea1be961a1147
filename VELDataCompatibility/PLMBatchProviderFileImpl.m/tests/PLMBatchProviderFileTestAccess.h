// Reaches the private steps of the provider from the module's tests.
#pragma once

#include "PLMBatchProviderFileAdapter.h"

// Forwards each static call to the step of the same name on the given provider and hands back any
// result, so a test can run one step alone, without the public operation around it.
struct PLMBatchProviderFileAdapterTestAccess {
  static void ResetAll(PLMBatchProviderFileAdapter& iProvider) { iProvider.ResetAll(); }
  static VELUnicodeString GetAndCreateTargetDir(PLMBatchProviderFileAdapter& iProvider, VELUnicodeString iPath) {
    return iProvider.getAndCreateTargetDir(iPath);
  }
  static int CreateDirectoryRecursive(PLMBatchProviderFileAdapter& iProvider, VELUnicodeString iPath) {
    return iProvider.CreateDirectoryRecursive(iPath);
  }
  static VELUnicodeString GetNewName(PLMBatchProviderFileAdapter& iProvider, const VELUnicodeString& iName) {
    return iProvider.GetNewName(iName);
  }
};
