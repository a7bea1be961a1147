// VELIPLMBatchProviderUI: the user interface of a provider, supplied by another module.
#pragma once

#include "PLMBatchFrameworkExport.h"
#include "VELBaseUnknown.h"
#include "VELUnicodeString.h"

// Abstract contract for a provider's user interface, which is handed the batch context and its
// provider and is notified when selection starts.
class VELBatchContext;
class VELMetaClass;

extern VEL_BATCH_EXPORT const VELIID IID_VELIPLMBatchProviderUI;

class VEL_BATCH_EXPORT VELIPLMBatchProviderUI : public VELBaseUnknown {
 public:
  // The provider comes as a plain VELBaseUnknown, so this header does not depend on
  // VELIPLMBatchProvider.
  virtual HRESULT InitProviderUI(VELBatchContext* iContext, VELUnicodeString& iProviderName,
                                 VELBaseUnknown* iProvider) = 0;
  virtual HRESULT NotifySelectionStart() = 0;
  static const VELMetaClass* MetaObject();
};
